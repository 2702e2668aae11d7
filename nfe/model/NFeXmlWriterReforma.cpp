#include "nfe/model/NFeXmlWriter.h"

namespace tarvo::nfe {

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarIS(const TgIS&) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarIBSCBS(const TIBSCBS&) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGIBSCBS(const TgIBSCBS&) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGIBSUF(const TgIBSUF&) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGIBSMun(const TgIBSMun&) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGCBS(const TgCBS&) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGDif(const TgDif&) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGDevTrib(const TgDevTrib&) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGRed(const TgRed&) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGTribRegular(const TgTribRegular&) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGTribCompraGov(const TgTribCompraGov&) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGIBSCBSMono(const TgIBSCBSMono&) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGMonoPadrao(const TgMonoPadrao&) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGMonoReten(const TgMonoReten&) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGMonoRet(const TgMonoRet&) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGMonoDif(const TgMonoDif&) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGTransfCred(const TgTransfCred&) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGAjusteCompet(const TgAjusteCompet&) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGEstornoCred(const TgEstornoCred&) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGCredPresOper(const TgCredPresOper&) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGIBSCBSCredPres(const TgIBSCBSCredPres&, const std::string&) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGCredPresIBSZFM(const TCredPresIBSZFM&) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarDFeReferenciado(const TDFeReferenciado&) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGCompraGov() { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGPagAntecipado() { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarISTot(const TISTot&) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarIBSCBSTot(const TIBSCBSTot&) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGIBSTot(const TgIBSTot&) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGIBSUFTot(const TgIBSUFTot&) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGIBSMunTot(const TgIBSMunTot&) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGCBSTot(const TgCBSTot&) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGMonoTot(const TgMono&) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGEstornoCredTot(const TgEstornoCred&) { return {}; }

}  // namespace tarvo::nfe
