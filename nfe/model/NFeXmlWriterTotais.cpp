#include "nfe/model/NFeXmlWriter.h"

namespace tarvo::nfe {

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarTotal() { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarICMSTot() { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarISSQNTot() { return {}; }
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarRetTrib() { return {}; }

}  // namespace tarvo::nfe
