#pragma once

// The INI form of a note, which the writers export (GerarIni) and the readers import (LerIni):
// one section per group ("IdentificacaoRps", "RpsSubstituido", "Prestador", "Tomador",
// "Intermediario", "ConstrucaoCivil", "Servico", "Valores", "infoCompl", "NFSe") and one per
// service item ("Item001", "Item002", …) and per deduction the declaration documents
// ("Deducao001", …, with the ABRASF 2.04 layout's element names as keys); the national layout's fields under its own names
// (ConstrucaoCivil's inscImobFisc and cCIB, IdentificacaoRps's cMotivoEmisTI and chNFSeRej,
// infoCompl's xPed and its order items xItemPed001, xItemPed002, …), and the tax reform's
// group (the note's IBSCBS) by the layout's element names: "IBSCBS" (finNFSe, indFinal, cIndOp,
// tpOper, tpEnteGov, indDest, modoPrestServ), "gRefNFSe" (refNFSe001, …), "dest" and "adq" (CNPJ
// or CPF, NIF, cNaoNIF, xNome, the address's cMun, CEP, cPais, cEndPost, xCidade, xEstProvReg,
// xLgr, nro, xCpl, xBairro, TipoLogradouro, UF, then fone, email), "imovel", "condominios"
// (dVencOrig) with "gCobranca001" (its details "gCobranca001.gDetCobranca001", …) and
// "gDesconto001", the documents of gReeRepRes "documentos001", …, and "gIBSCBS", "gTribRegular",
// "gDif". A group's section is written when the note states something of it, with its
// enumerations then (the first member too). Enumerations are written by their member names
// ("trRPS"), so the form does not depend on any provider's codes; the reform's codes that the
// other documents share (tpOper, tpEnteGov, cCredPres, CST, CSTReg) by the layouts' codes ("1",
// "01", "000"; a CST the table lacks as its text) and a country (cPais) by its BACEN code, as the
// model holds it; numbers
// with "." and up to 15 significant digits; date-times as "yyyy-mm-ddThh:nn:ss"; a line break
// inside a text as "\n" (and a backslash as "\\"). Both directions read one table of fields per
// group, so they cannot drift apart.

#include <string>

#include "dfe/base/DateTime.h"

namespace tarvo::nfse {

class TNFSe;

// The form's values, for the sections a provider adds of its own: a number (empty for 0) and a
// date-time (empty for none), read back by LerDecimal and LerDataHora.
std::string ValorIniNFSe(double AValor);
std::string DataIniNFSe(TDateTime AData);

std::string GerarIniNFSe(const TNFSe& ANFSe);
// Fills the note from the text: keys it lacks leave their fields as they are; items, deductions
// and the reform's lists are appended, the order's items and the NFS-e referred to replaced when
// given. Raises EZUReException for an enumeration name that is no member of its type, or a code
// outside its table ("Valor inválido para IBSCBS.tpOper: 9").
void LerIniNFSe(const std::string& AIni, TNFSe& ANFSe);

}  // namespace tarvo::nfse
