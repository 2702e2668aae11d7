#include "nfe/model/NFeXmlWriter.h"

namespace tarvo::nfe {

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarTransp() { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarTransporta() { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarRetTransp() { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarVeicTransp() { return {}; }
TNFeXmlWriter::TNosXml TNFeXmlWriter::GerarReboque() { return {}; }
TNFeXmlWriter::TNosXml TNFeXmlWriter::GerarVol() { return {}; }
TNFeXmlWriter::TNosXml TNFeXmlWriter::GerarLacres(int) { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarCobr() { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarFat() { return {}; }
TNFeXmlWriter::TNosXml TNFeXmlWriter::GerarDup() { return {}; }
TNFeXmlWriter::TNosXml TNFeXmlWriter::GerarPag() { return {}; }

}  // namespace tarvo::nfe
