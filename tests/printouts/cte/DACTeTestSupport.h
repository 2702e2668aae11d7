#pragma once

#include <memory>
#include <string>

#include "cte/model/CTe.h"
#include "cte/model/CTeXmlReader.h"
#include "cte/services/Conhecimentos.h"
#include "cte/services/ZUReCTe.h"
#include "dfe/base/Secret.h"
#include "dfe/base/StrUtils.h"
#include "printouts/cte/ZUReCTeDACTEFR.h"
#include "printouts/CampoConjunto.h"
#include "printouts/report/ConjuntoDados.h"
#include "support/TestFiles.h"

namespace tarvo::cte::teste {

// A CT-e sample of the CT-e model tests, made to the official layouts.
inline std::string AmostraCTe(const std::string& nome) {
  return tarvo::teste::ReadFile(tarvo::teste::SourceDir() + "/tests/cte/model/fixtures/" + nome);
}

inline TCTe LerCTe(const std::string& xml) {
  TCTe c;
  TCTeXmlReader leitor(&c);
  leitor.SetArquivo(xml);
  leitor.LerXml();
  return c;
}

// The road CT-e sample with its road group replaced by another modal's group.
inline std::string ComModal(const std::string& fragmento, const std::string& codigo) {
  std::string xml = AmostraCTe("cte_v400.xml");
  auto de = xml.find("<rodo>"), ate = xml.find("</rodo>") + 7;
  xml.replace(de, ate - de, fragmento);
  return StringReplace(xml, "<modal>01</modal>", "<modal>" + codigo + "</modal>");
}

// A DACTE linked to a CT-e component of its own, with the program's templates.
class TDACTeTeste {
public:
  TDACTeTeste() {
    DefinirArquivoChaveSegredos(Pasta.Path("Tarvo.key"));
    C = TZUReDFe::Criar<TZUReCTe>();
    C->Configuracoes().Arquivos().SetPathSalvar(Pasta.Path("Docs"));
    C->Configuracoes().Arquivos().SetIniServicos(Pasta.Path("sem-tabela.ini"));
    D.SetZUReCTE(C.get());
    D.FastFile = Modelo("DACTe.xml");
    D.FastFileEvento = Modelo("EventoCTe.xml");
    // The invalidation template is only taken from a file.
    D.FastFileInutilizacao = Pasta.Path("InutilizacaoCTe.FR3");
    tarvo::teste::WriteTestFile(D.FastFileInutilizacao, Modelo("InutilizacaoCTe.xml"));
    D.SetPathPDF(Pasta.Path("pdf"));
    D.SetMostraPreview(false);
  }

  static std::string Modelo(const std::string& nome) {
    return tarvo::teste::ReadFile(tarvo::teste::SourceDir() + "/resources/reports/" + nome);
  }

  // The text of a field of a row of a data set, as the page shows it without a format.
  std::string Campo(const std::string& conjunto, const std::string& campo, std::size_t linha = 0) {
    return tarvo::teste::CampoConjunto(D.Conjunto(conjunto), campo, linha);
  }
  std::size_t Linhas(const std::string& conjunto) { return D.Conjunto(conjunto).Linhas(); }

  tarvo::teste::TTempFolder Pasta;
  std::unique_ptr<TZUReCTe> C;
  printouts::TZUReCTeDACTEFR D;
};

}  // namespace tarvo::cte::teste
