#pragma once

#include <string>
#include <vector>

namespace tarvo {

// The city lookup of the settings window: a quick search over the municipality table. The
// search control belongs to the windows; this module says what it searches.
struct TColunaBusca {
  std::string Campo;
  std::string Titulo;
  int Largura;
};

struct TDefinicaoBusca {
  std::string NomeTabela;
  std::string CampoChave;
  std::string CampoLista;
  std::vector<TColunaBusca> ColunasGrid;
  int FormWidth;
  int FormHeight;
  bool Maiusculas;
  bool Cache;
};

class TDMConsultas {
public:
  const TDefinicaoBusca brMunicipio{"municipio", "CMUN", "XMUN",
                                    {{"CMUN", "Cód. IBGE", 70}, {"XMUN", "Município", 200}, {"XUF", "UF", 70}},
                                    600, 410, true, false};
};

extern TDMConsultas* DMConsultas;

}  // namespace tarvo
