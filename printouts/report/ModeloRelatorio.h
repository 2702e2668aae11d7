#pragma once

// A report template: pages of bands, bands of objects, measured in millimetres from the top
// left corner of the printable area (inside the margins). Read from our own declarative XML;
// a template holds layout, data binding and formatting only, and anything else is refused.
//
//   <relatorio>
//     <pagina largura="210" altura="297" margemEsquerda="6" ...>
//       <banda tipo="dadosMestre" nome="Itens" dados="Itens" altura="5">
//         <texto x="0" y="0" largura="40" altura="5" tamanho="7">[Itens."xProd"]</texto>
//       </banda>
//     </pagina>
//   </relatorio>

#include <memory>
#include <string>
#include <vector>

#include "printouts/report/Expressao.h"

namespace tarvo::printouts {

enum class TTipoBanda {
  tbTitulo,          // once, at the top of the first page
  tbCabecalhoPagina, // at the top of every page
  tbDadosMestre,     // once per row of its data set (once when it names none)
  tbDadosDetalhe,    // per row of its data set, after each master row (rows linked when asked)
  tbCabecalhoGrupo,  // before the next data band's rows whenever its condition changes
  tbCabecalhoColunas, // before the next data band's first row, and again at the top of every
                      // page its rows continue on
  tbRodapeGrupo,     // after the previous data band's rows of one group
  tbFilho,           // right after the band that names it as its child
  tbSumario,         // once, after the last data
  tbRodapePagina,    // at the bottom of every page
  tbRodapeTitulo,    // once, at the very bottom of the first page, under the page footer
  tbSobreposicao,    // drawn over every page at its own position
};

enum class TTipoObjeto { toTexto, toLinha, toRetangulo, toImagem, toCodigo128, toQRCode };
enum class TAlinhamento { taEsquerda, taCentro, taDireita, taJustificado };
enum class TAlinhamentoVertical { tavTopo, tavCentro, tavBase };

struct TFonteModelo {
  std::string Familia = "DejaVu Sans";
  double Tamanho = 8;  // points
  bool Negrito = false;
  bool Italico = false;
};

struct TObjetoModelo {
  TTipoObjeto Tipo = TTipoObjeto::toTexto;
  std::string Nome;
  double X = 0, Y = 0, Largura = 0, Altura = 0;
  bool Visivel = true;
  // The text of a text object, the content of a bar code or QR code, with expressions.
  std::string Texto;
  TExpressao Conteudo;
  // An image object's field, as Conjunto."Campo".
  std::string Campo;
  TFonteModelo Fonte;
  TAlinhamento Alinhamento = TAlinhamento::taEsquerda;
  TAlinhamentoVertical AlinhamentoVertical = TAlinhamentoVertical::tavTopo;
  bool QuebraLinha = true;
  bool Cresce = false;       // the band grows to show the whole text
  bool Moldura = false;      // a frame around the object
  double Espessura = 0.2;    // line width, mm
  std::string Cor = "#000000";
  std::string Preenchimento; // fill colour of a rectangle or text box; empty for none
  bool ManterProporcao = true;
};

struct TBandaModelo {
  TTipoBanda Tipo = TTipoBanda::tbDadosMestre;
  std::string Nome;
  double Altura = 0;
  bool Visivel = true;
  std::string Dados;      // data set of a data band
  std::string Ligacao;    // detail rows linked to the master row: "CampoDetalhe=CampoMestre"
  TExpressao Condicao;    // a group header's condition
  std::string Filho;      // name of the child band printed right after this one
  bool NovaPagina = false;  // start a new page before this band
  double Topo = 0;        // position of an overlay band
  std::vector<TObjetoModelo> Objetos;
};

struct TPaginaModelo {
  std::string Nome;
  double Largura = 210, Altura = 297;  // Altura 0: a roll, as long as what it holds
  double MargemEsquerda = 6, MargemDireita = 5.1, MargemSuperior = 8, MargemInferior = 8;
  std::vector<TBandaModelo> Bandas;
};

struct TModeloRelatorio {
  std::string Nome;
  std::vector<TPaginaModelo> Paginas;
};

// Reads a template; anything that is not layout, data binding or formatting raises ERelatorio
// naming what was refused and where.
TModeloRelatorio LerModeloRelatorio(const std::string& xml, const std::string& origem);

}  // namespace tarvo::printouts
