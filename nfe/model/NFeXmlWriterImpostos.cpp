#include "nfe/model/NFeXmlWriter.h"

namespace tarvo::nfe {

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarIPI(int) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarII(int) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarPIS(int) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarPISST(int) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarCOFINS(int) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarCOFINSST(int) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarISSQN(int) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarICMSUFDest(int) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarImpostoDevol(int) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarObsItem(int) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarObsContItem(int) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarObsFiscoItem(int) { return {}; }
void TNFeXmlWriter::GerarCredPresumido(int, TNosXml& Lista) { Lista.clear(); }

}  // namespace tarvo::nfe
