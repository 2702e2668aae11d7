#include "nfe/model/NFeXmlWriter.h"

namespace tarvo::nfe {

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarInfIntermed() { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarInfAdic() { return {}; }
TNFeXmlWriter::TNosXml TNFeXmlWriter::GerarObsCont() { return {}; }
TNFeXmlWriter::TNosXml TNFeXmlWriter::GerarObsFisco() { return {}; }
TNFeXmlWriter::TNosXml TNFeXmlWriter::GerarProcRef() { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarExporta() { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarCompra() { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarCana() { return {}; }
TNFeXmlWriter::TNosXml TNFeXmlWriter::GerarForDia() { return {}; }
TNFeXmlWriter::TNosXml TNFeXmlWriter::GerarDeduc() { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarInfRespTec() { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarAgropecuario() { return {}; }
TNFeXmlWriter::TNosXml TNFeXmlWriter::GerarDefensivo() { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarProtNFe() { return {}; }

}  // namespace tarvo::nfe
