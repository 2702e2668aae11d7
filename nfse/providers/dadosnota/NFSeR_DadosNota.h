#pragma once

// The JSON note of the REST systems Bauhaus, Aspec, eISS and XTRTecnologia: an object whose root
// member is "DadosNota" (an RPS, as the issue request carries it) or "DadosNfse" (an issued
// NFS-e, as the queries answer it). One reader serves the four; what differs between them is a
// row of TVarianteDadosNota, and the RPS of the systems whose writer writes it in a form of its
// own (LerRpsProprio). A text whose object has none of the members the row's layout names (its
// TLeiauteLidoNFSe), or an XML text, is of another layout: refused, never read as an empty note.
//
// The texts are read as the UTF-8 they are, accents kept (outside bytes that are no UTF-8 are
// read as Windows-1252); a raw control character other than a line end, which JSON does not
// allow inside a string, is read as a blank. A text that is no JSON raises, naming the position
// where the parser stopped.

#include <nlohmann/json_fwd.hpp>

#include <string>

#include "nfse/framework/NFSeRClass.h"

namespace tarvo::nfse {

struct TVarianteDadosNota {
  // The kind read (RPS or NFS-e) is also the note's tpXML; otherwise only the reader's.
  bool TipoNaNota = true;
  // The line-break marker of Observacoes and of the items' descriptions found in any letter case.
  bool QuebraSemCaixa = false;
  // The service code of an RPS's "Atividade" brings its description from the service table.
  bool DescricaoItemLista = true;
};

class TNFSeR_DadosNota : public TNFSeRClass {
public:
  TNFSeR_DadosNota(TZUReNFSeXProvider* AOwner, const TVarianteDadosNota& AVariante);
  ~TNFSeR_DadosNota() override;

  // Arquivo into NFSe: true when the root object of its kind was found. Which kind is read is
  // told by the root's own members ("DadosNfse" before "DadosNota"), never by a text inside a
  // value. Raises "Arquivo Json não carregado." for an empty text.
  bool LerXml() override;
  // The "DadosNfse" / "DadosNota" shape of the text; false, the note untouched, without it.
  bool LerJsonNfse(const std::string& ATexto);
  bool LerJsonRps(const std::string& ATexto);

  // The text parsed as a JSON value, raw control characters made blanks; a text that is no JSON
  // raises EZUReNFSeException naming the position.
  static nlohmann::json AnalisarJson(const std::string& ATexto);

protected:
  const TVarianteDadosNota& Variante() const { return FVariante; }
  // The RPS in the system's own form, as its writer writes it, into NFSe: false when the text
  // is not in that form (the base has none).
  virtual bool LerRpsProprio(const nlohmann::json& AJson);
  // The note emptied, its kind kept.
  static void LimparNota(TNFSe& ANota);
  // The text with the line-break marker as CR LF (the marker as the variant finds it).
  std::string ComQuebras(const std::string& ATexto) const;

private:
  bool LerRaiz(const nlohmann::json& AJson, TtpXML ATipo);
  // Refuses a text not of the row's layout: an XML document, or an object (or the first of an
  // array) with none of the members the layout names.
  void VerificarLeiauteJson(const nlohmann::json& AJson) const;

  TVarianteDadosNota FVariante;
};

class TNFSeR_Bauhaus : public TNFSeR_DadosNota {
public:
  explicit TNFSeR_Bauhaus(TZUReNFSeXProvider* AOwner);
  ~TNFSeR_Bauhaus() override;
  // The note in Bauhaus's INI form (IniDadosNota.h).
  bool LerIni() override;
};

class TNFSeR_Aspec : public TNFSeR_DadosNota {
public:
  explicit TNFSeR_Aspec(TZUReNFSeXProvider* AOwner);
  ~TNFSeR_Aspec() override;
  // The note in Aspec's INI form (IniDadosNota.h).
  bool LerIni() override;

protected:
  // The array of one flat object the emission call carries.
  bool LerRpsProprio(const nlohmann::json& AJson) override;
};

class TNFSeR_eISS : public TNFSeR_DadosNota {
public:
  explicit TNFSeR_eISS(TZUReNFSeXProvider* AOwner);
  ~TNFSeR_eISS() override;

protected:
  // The "NotaFiscal" object of the batch.
  bool LerRpsProprio(const nlohmann::json& AJson) override;
};

class TNFSeR_XTRTecnologia : public TNFSeR_DadosNota {
public:
  explicit TNFSeR_XTRTecnologia(TZUReNFSeXProvider* AOwner);
  ~TNFSeR_XTRTecnologia() override;

protected:
  // The flat snake_case object with the RPS number "nrrps".
  bool LerRpsProprio(const nlohmann::json& AJson) override;
};

}  // namespace tarvo::nfse
