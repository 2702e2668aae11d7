#include "nfe/model/NFeXmlWriter.h"

namespace tarvo::nfe {

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGrupoICMS(int) { return {}; }
int TNFeXmlWriter::OcorrenciaRejeicao938() const { return 0; }
int TNFeXmlWriter::OcorrenciaRejeicao906() const { return 0; }

}  // namespace tarvo::nfe
