/*
 * Holds constant tables that pair the members of enumerations with the short texts used for them
 * in fiscal documents. A row's position is its only tie to a member: converting to text indexes
 * the table by the member, and converting back searches for the text and takes the position where
 * it is found. Simple enumerations need one text per member, while CSTIcms and TipoEvento keep a
 * record of several columns per member. The tables are inline and constexpr, so both including
 * sources use the same objects and nothing is initialised at run time. A row may only be inserted,
 * removed or moved together with the same change in its enumeration.
 */
#pragma once

// The code tables of the shared enumerations, one row per member in declaration order. Private
// to the two converter sources (ZUReDFeConversao.cpp and DFeConversao.cpp), which share them.

#include <string_view>

#include "dfe/enums/TiposEvento.h"

namespace tarvo::tabelas {

// Here the code equals the position, so position 3 gives "3". The array length is deduced from the
// list: a forgotten literal shortens the table and shifts every later code without a compile
// error, and a forgotten comma does the same by joining two literals, such as "2" "3" into "23".
inline constexpr std::string_view TipoImpressao[] = {"0", "1", "2", "3", "4", "5"};
// The codes start at "1", so each is the position plus one: position 0 gives "1" and position 1
// gives "2". Printing the member's ordinal instead of looking it up would be off by one.
inline constexpr std::string_view TipoAmbiente[] = {"1", "2"};
// Shifted by one as well: the valid positions are 0 to 8, and position 8 gives "9".
inline constexpr std::string_view TipoEmissao[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
// Starts at "0", so unlike TipoEmissao the code matches the position. The offset differs from
// table to table, which is why conversions go through the rows and not through arithmetic.
inline constexpr std::string_view ProcessoEmissao[] = {"0", "1", "2", "3"};
// The leading zero is part of the text. Position 0 gives "01", and a search for "1" finds nothing
// because the comparison is on whole strings.
inline constexpr std::string_view Modal[] = {"01", "02", "03", "04", "05", "06"};
// "1" comes first, so position 0 gives "1" and position 1 gives "0". This is the reverse of a
// plain numeric cast, and sorting the row into ascending order would invert every flag that passes
// through it.
inline constexpr std::string_view Indicador[] = {"1", "0"};
// Puts an empty text ahead of the two codes of Indicador, so an absent value has a row of its own
// and stays distinct from "0". The codes therefore sit one position later than in Indicador: "0"
// is position 1 there and position 2 here, so an ordinal must not be carried from one enumeration
// to the other.
inline constexpr std::string_view IndicadorEx[] = {"", "1", "0"};
inline constexpr std::string_view SituacaoDFe[] = {"1", "2", "3", "4"};
inline constexpr std::string_view TipoNFe[] = {"0", "1"};
// The empty text stands last, at position 10, whereas the other tables that have one put it first.
// This keeps the digits aligned with their positions, so position 0 is the real code "0" and not a
// blank.
inline constexpr std::string_view OrigemMercadoria[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ""};
// Position 0 is the empty text, and the three-digit codes follow in ascending order with gaps, so
// a code cannot be computed from its position: 3 gives "103", while 7 gives "300".
inline constexpr std::string_view CSOSNIcms[] = {"",    "101", "102", "103", "201", "202",
                                                 "203", "300", "400", "500", "900"};
// Runs parallel to CSOSNIcms, row for row, and replaces each code with the one that represents its
// group. Position 3 is "103" there and "102" here, position 6 turns "203" into "202", and
// positions 7 and 8 turn "300" and "400" into "102". The mapping works in one direction only:
// "102" occurs at positions 2, 3, 7 and 8, so a search by group code would find the first of them
// and lose the original. A row added to one table needs its counterpart in the other.
inline constexpr std::string_view CSOSNIcmsGrupo[] = {"",    "101", "102", "102", "201", "202",
                                                      "202", "102", "102", "500", "900"};
// PIS and COFINS share their 33 codes.
inline constexpr std::string_view CSTPisCofins[] = {
    "01", "02", "03", "04", "05", "06", "07", "08", "09", "49", "50", "51", "52", "53", "54", "55", "56",
    "60", "61", "62", "63", "64", "65", "66", "67", "70", "71", "72", "73", "74", "75", "98", "99",
};
// Two-digit codes counted from "00", so the number equals the position but the padding must be
// kept: position 4 gives "04".
inline constexpr std::string_view TipoRodado[] = {"00", "01", "02", "03", "04", "05", "06"};
inline constexpr std::string_view TipoCarroceria[] = {"00", "01", "02", "03", "04", "05"};
// The empty text takes position 0, which lets "1" and "2" fall on positions 1 and 2. An empty
// input matches the first row and so counts as found.
inline constexpr std::string_view tpIntegra[] = {"", "1", "2"};
// Has no empty row and starts at "1", so position 0 already gives a real code and position 6 gives
// "7".
inline constexpr std::string_view UnidTransp[] = {"1", "2", "3", "4", "5", "6", "7"};
inline constexpr std::string_view UnidCarga[] = {"1", "2", "3", "4"};
inline constexpr std::string_view tpProp[] = {"0", "1", "2"};
// Zero-padded and counted from "00"; unlike Modal, which starts at "01", the number here equals
// the position.
inline constexpr std::string_view UnidMed[] = {"00", "01", "02", "03", "04", "05"};
inline constexpr std::string_view TipoNavegacao[] = {"0", "1"};
// The codes are not contiguous: the third member, at position 2, gives "9". Neither adding one nor
// casting yields the right text for it.
inline constexpr std::string_view indIEDest[] = {"1", "2", "9"};
// "0" stands last, at position 6, after "1" to "6" at positions 0 to 5. Moving it to the front to
// look sorted would shift all seven codes.
inline constexpr std::string_view RegTribISSQN[] = {"1", "2", "3", "4", "5", "6", "0"};
// The second code is "2" and not "0", so this two-way choice is not interchangeable with
// Indicador, although both have "1" at position 0.
inline constexpr std::string_view indIncentivo[] = {"1", "2"};
// With the empty text at position 0, each digit equals its position, so position 6 gives "6".
inline constexpr std::string_view tpEnteGov[] = {"", "1", "2", "3", "4", "5", "6"};
inline constexpr std::string_view tpOperGov[] = {"", "1", "2", "3", "4"};
// The empty text at position 0 and "000" at position 1 are different values: the first means no
// code, the second is a code made of zeros. Codes have to be compared as three-character text,
// since going through a number would turn "010" into 10 and lose the match. The gaps between codes
// mean that a new one belongs where its member is declared, not necessarily in numeric order.
inline constexpr std::string_view CSTIBSCBS[] = {
    "",    "000", "010", "011", "200", "220", "221", "222", "400", "410",
    "510", "515", "550", "620", "800", "810", "811", "820", "830",
};
// The empty row at position 0 lines up each number with its position, so position 13 gives "13".
// The codes below ten keep their leading zero.
inline constexpr std::string_view cCredPres[] = {"",   "01", "02", "03", "04", "05", "06",
                                                 "07", "08", "09", "10", "11", "12", "13"};
// Rows must be matched on the whole text, because some names begin with another one: "schprocCTe"
// is a prefix of both "schprocCTeOS" and "schprocCTeSimp". The last name stands apart from its
// relatives because position, not grouping, decides which member it belongs to.
inline constexpr std::string_view SchemaDFe[] = {
    "schresNFe",   "schresEvento",      "schprocNFe", "schprocEventoNFe", "schresCTe",
    "schprocCTe",  "schprocCTeOS",      "schprocEventoCTe", "schresMDFe", "schprocMDFe",
    "schprocEventoMDFe", "schresBPe",   "schprocBPe", "schprocEventoBPe", "schprocGTVe",
    "schprocCTeSimp",
};

// One record per member, with separate columns for writing and reading because several members
// share a written code and only the reading text tells them apart. The members are string_views
// over string literals, so copying a row copies no text and the views stay valid for the whole
// run.
struct CSTIcmsLinha {
  // Not unique, so it cannot identify a member by itself: "90" appears in three rows, and "10",
  // "41" and "60" in two each. A search on this column stops at whichever row comes first.
  std::string_view Codigo;     // table form: the layout code
  // Equals Codigo in the rows with Lido set and is empty in the others, so a member without a pair
  // form writes an empty text here while Codigo still holds its code.
  std::string_view Codigo2;    // pair-form writer
  // Unique among the rows with Lido set, which is where the shared codes get separated: "90", "91"
  // and "90part" lead to three different members that are all written as "90". Writing and reading
  // are therefore not exact inverses, since a written "90" matches only the first of the three.
  std::string_view Leitura;    // text the pair-form reader expects; empty row = not read
  // Needed because an empty Leitura is ambiguous. The first row is empty and is read, so an empty
  // input selects it, while the last eight rows are also empty but must be skipped.
  bool Lido;                   // read by the pair-form reader
  // Display text only, not to be parsed for the code: the "SN" row is labelled "90 - SIMPLES
  // NACIONAL", and the rows that are not read repeat just their code. Accented letters take more
  // than one byte in UTF-8, so size() can exceed the number of visible characters.
  std::string_view Descricao;  // CT-e print-out
};

// The order follows the enumeration and not the numbers, which is why "02" comes after the "60rep"
// row and "01" after "61". When adding a row with a code already present, give it its own Leitura,
// as "10part" does beside "10", or the reader cannot reach it.
inline constexpr CSTIcmsLinha CSTIcms[] = {
    {"", "", "", true, "VAZIO"},
    {"00", "00", "00", true, "00 - TRIBUTAÇÃO NORMAL DO ICMS"},
    {"10", "10", "10", true, "10 - TRIBUTAÇÃO COM COBRANÇA DO ICMS POR SUBST. TRIBUTÁRIA"},
    {"20", "20", "20", true, "20 - TRIBUTAÇÃO COM REDUÇÃO DE BC DO ICMS"},
    {"30", "30", "30", true, "30 - TRIBUTAÇÃO ISENTA E COM COBRANÇA DO ICMS POR SUBST. TRIBUTÁRIA"},
    {"40", "40", "40", true, "40 - ICMS ISENÇÃO"},
    {"41", "41", "41", true, "41 - ICMS NÃO TRIBUTADO"},
    {"45", "45", "45", true, "45 - ICMS ISENTO, NÃO TRIBUTADO OU DIFERIDO"},
    {"50", "50", "50", true, "50 - ICMS SUSPENSÃO"},
    {"51", "51", "51", true, "51 - ICMS DIFERIDO"},
    {"60", "60", "60", true, "60 - ICMS COBRADO POR SUBSTITUIÇÃO TRIBUTÁRIA"},
    {"70", "70", "70", true, "70 - TRIBUTAÇÃO COM REDUÇÃO DE BC E COBRANÇA DO ICMS POR SUBST. TRIBUTÁRIA"},
    {"80", "80", "80", true, "80 - RESPONSABILIDADE DO RECOLHIMENTO DO ICMS ATRIBUÍDO AO TOMADOR OU 3° POR ST"},
    {"81", "81", "81", true, "81 - ICMS DEVIDO À OUTRA UF"},
    {"90", "90", "90", true, "90 - ICMS OUTROS"},
    {"90", "90", "91", true, "90 - ICMS DEVIDO A UF DE ORIGEM DA PRESTACAO, QUANDO DIFERENTE DA UF DO EMITENTE"},
    {"SN", "SN", "SN", true, "90 - SIMPLES NACIONAL"},
    {"10", "10", "10part", true, "10 - TRIBUTADA E COM COBRANÇA DO ICMS POR SUBSTITUIÇÃO TRIBUTÁRIA - PARTILHA"},
    {"90", "90", "90part", true, "90 - OUTROS - PARTILHA"},
    {"41", "41", "41rep", true, "41 - NÃO TRIBUTADO - REPASSE"},
    {"60", "60", "60rep", true, "60 - COBRADO ANTERIORMENTE POR SUBSTITUIÇÃO TRIBUTÁRIA - REPASSE"},
    {"02", "02", "02", true, "02 - Tributação monofásica própria sobre combustíveis"},
    {"15", "15", "15", true, "15 - Tributação monofásica própria e com responsabilidade pela retenção sobre combustíveis"},
    {"53", "53", "53", true, "53 - Tributação monofásica sobre combustíveis com recolhimento diferido"},
    {"61", "61", "61", true, "61 - Tributação monofásica sobre combustíveis cobrada anteriormente"},
    {"01", "", "", false, "01"},
    {"12", "", "", false, "12"},
    {"13", "", "", false, "13"},
    {"14", "", "", false, "14"},
    {"21", "", "", false, "21"},
    {"72", "", "", false, "72"},
    {"73", "", "", false, "73"},
    {"74", "", "", false, "74"},
};

using enum TDetalheEvento;
using enum TAutoridadeEvento;
using enum TNomeArquivoEvento;

// Codigo is not a unique key. "110112" belongs to Encerramento for feMDFe and to
// CancelamentoPorSubstituicao for feNFe, so a search by code also needs the family. Familias
// combines flags with |, and 0 means the row belongs to none of them; "240140", "240150" and
// "240170" each occur twice with 0, so there not even the family separates the rows. Where Esquema
// is filled it is "e" followed by Codigo, but Detalhe can still be deNenhum. Titulo may be
// nullptr, which differs from the empty string of the two "2121" rows, so test it before use.
inline constexpr TTipoEventoInfo TipoEvento[] = {
    // Codigo  Nome  Familias  Descricao  Titulo  Esquema  Detalhe  Arquivo  NomeArquivo  Autoridade
    {"-99999", "NaoMapeado", feNFe | feCTe | feMDFe, "", nullptr, "", deNenhum, "", aLote, aeNacional},  // teNaoMapeado
    {"110110", "CCe", feNFe | feCTe, "Carta de Correcao", "CARTA DE CORREÇÃO ELETRÔNICA", "e110110", dePadrao, "-cce.xml", aLote, aeDaNota},  // teCCe
    {"110111", "Cancelamento", feNFe | feCTe | feMDFe, "Cancelamento", "CANCELAMENTO DE NF-e", "e110111", dePadrao, "-can-eve.xml", aLote, aeDaNota},  // teCancelamento
    {"210200", "ManifDestConfirmacao", feNFe, "Confirmacao da Operacao", "CONFIRMAÇÃO DA OPERAÇÃO", "e210200", dePadrao, "-man-des.xml", aLote, aeNacional},  // teManifDestConfirmacao
    {"210210", "ManifDestCiencia", feNFe, "Ciencia da Operacao", "CIÊNCIA DA OPERAÇÃO", "e210210", dePadrao, "-man-des.xml", aLote, aeNacional},  // teManifDestCiencia
    {"210220", "ManifDestDesconhecimento", feNFe, "Desconhecimento da Operacao", "DESCONHECIMENTO DA OPERAÇÃO", "e210220", dePadrao, "-man-des.xml", aLote, aeNacional},  // teManifDestDesconhecimento
    {"210240", "ManifDestOperNaoRealizada", feNFe, "Operacao nao Realizada", "OPERAÇÃO NÃO REALIZADA", "e210240", dePadrao, "-man-des.xml", aLote, aeNacional},  // teManifDestOperNaoRealizada
    {"110112", "Encerramento", feMDFe, "Encerramento", "ENCERRAMENTO", "", deNenhum, "", aLote, aeNacional},  // teEncerramento
    {"110113", "EPEC", feCTe, "EPEC", "EPEC", "", deNenhum, "", aLote, aeNacional},  // teEPEC
    {"110114", "InclusaoCondutor", feMDFe, "Inclusao Condutor", "INCLUSAO CONDUTOR", "", deNenhum, "", aLote, aeNacional},  // teInclusaoCondutor
    {"110160", "MultiModal", feCTe, "Registro Multimodal", "REGISTRO MULTIMODAL", "", deNenhum, "", aLote, aeNacional},  // teMultiModal
    {"310620", "RegistroPassagem", feMDFe, "Registro de Passagem", "REGISTRO DE PASSAGEM", "", deNenhum, "", aLote, aeNacional},  // teRegistroPassagem
    {"510620", "RegistroPassagemBRId", feMDFe, "Registro de Passagem BRId", "REGISTRO DE PASSAGEM BRId", "", deNenhum, "", aLote, aeNacional},  // teRegistroPassagemBRId
    {"110140", "EPECNFe", feNFe, "EPEC", nullptr, "e110140", dePadrao, "-ped-epec.xml", aChave, aeNacional},  // teEPECNFe
    {"610600", "RegistroCTe", feNFe, "CT-e Autorizado para NF-e", nullptr, "", deNenhum, "", aLote, aeNacional},  // teRegistroCTe
    {"610501", "RegistroPassagemNFeCancelado", 0, "Registro de Passagem para NF-e Cancelado", nullptr, "", deNenhum, "", aLote, aeNacional},  // teRegistroPassagemNFeCancelado
    {"610550", "RegistroPassagemNFeRFID", 0, "Registro de Passagem para NF-e RFID", nullptr, "", deNenhum, "", aLote, aeNacional},  // teRegistroPassagemNFeRFID
    {"610601", "CTeCancelado", feNFe, "CT-e Cancelado", nullptr, "", deNenhum, "", aLote, aeNacional},  // teCTeCancelado
    {"610611", "MDFeCancelado", 0, "MDF-e Cancelado", nullptr, "", deNenhum, "", aLote, aeNacional},  // teMDFeCancelado
    {"990900", "VistoriaSuframa", feNFe, "Vistoria SUFRAMA", nullptr, "", deNenhum, "", aLote, aeNacional},  // teVistoriaSuframa
    {"111500", "PedProrrog1", feNFe, "Pedido de Prorrogacao", nullptr, "e111500", dePadrao, "-ped-prorr.xml", aChave, aeDaNota},  // tePedProrrog1
    {"111501", "PedProrrog2", feNFe, "Pedido de Prorrogacao", nullptr, "e111501", dePadrao, "-ped-prorr.xml", aChave, aeDaNota},  // tePedProrrog2
    {"111502", "CanPedProrrog1", feNFe, "Cancelamento de Pedido de Prorrogacao", nullptr, "e111502", dePadrao, "-can-prorr.xml", aChave, aeDaNota},  // teCanPedProrrog1
    {"111503", "CanPedProrrog2", feNFe, "Cancelamento de Pedido de Prorrogacao", nullptr, "e111503", dePadrao, "-can-prorr.xml", aChave, aeDaNota},  // teCanPedProrrog2
    {"411500", "EventoFiscoPP1", 0, "Evento Fisco", nullptr, "", deNenhum, "", aLote, aeNacional},  // teEventoFiscoPP1
    {"411501", "EventoFiscoPP2", 0, "Evento Fisco", nullptr, "", deNenhum, "", aLote, aeNacional},  // teEventoFiscoPP2
    {"411502", "EventoFiscoCPP1", 0, "Evento Fisco", nullptr, "", deNenhum, "", aLote, aeNacional},  // teEventoFiscoCPP1
    {"411503", "EventoFiscoCPP2", 0, "Evento Fisco", nullptr, "", deNenhum, "", aLote, aeNacional},  // teEventoFiscoCPP2
    {"610500", "RegistroPassagemNFe", feNFe, "Registro de Passagem NF-e", "REGISTRO DE PASSAGEM NF-e", "", deNenhum, "", aLote, aeNacional},  // teRegistroPassagemNFe
    {"990910", "ConfInternalizacao", feNFe, "Confirmacao de Internalizacao da Mercadoria na SUFRAMA", nullptr, "", deNenhum, "", aLote, aeNacional},  // teConfInternalizacao
    {"000000", "CTeAutorizado", 0, "CT-e Autorizado", nullptr, "", deNenhum, "", aLote, aeNacional},  // teCTeAutorizado
    {"610610", "MDFeAutorizado", feNFe, "MDF-e Autorizado", nullptr, "", deNenhum, "", aLote, aeNacional},  // teMDFeAutorizado
    {"610110", "PrestDesacordo", feCTe, "", nullptr, "", deNenhum, "", aLote, aeNacional},  // tePrestDesacordo
    {"110170", "GTV", feCTe, "", nullptr, "", deNenhum, "", aLote, aeNacional},  // teGTV
    {"310610", "MDFeAutorizado2", feCTe, "MDF-e Autorizado", nullptr, "", deNenhum, "", aLote, aeNacional},  // teMDFeAutorizado2
    {"110115", "NaoEmbarque", 0, "", nullptr, "", deNenhum, "", aLote, aeNacional},  // teNaoEmbarque
    {"310611", "MDFeCancelado2", feCTe, "MDF-e Cancelado", nullptr, "", deNenhum, "", aLote, aeNacional},  // teMDFeCancelado2
    {"610614", "MDFeAutorizadoComCTe", feNFe, "", nullptr, "", deNenhum, "", aLote, aeNacional},  // teMDFeAutorizadoComCTe
    {"610510", "RegPasNfeProMDFe", feNFe, "", nullptr, "", deNenhum, "", aLote, aeNacional},  // teRegPasNfeProMDFe
    {"610514", "RegPasNfeProMDFeCte", feNFe, "", nullptr, "", deNenhum, "", aLote, aeNacional},  // teRegPasNfeProMDFeCte
    {"610554", "RegPasAutMDFeComCte", feNFe, "", nullptr, "", deNenhum, "", aLote, aeNacional},  // teRegPasAutMDFeComCte
    {"610615", "CancelamentoMDFeAutComCTe", feNFe, "", nullptr, "", deNenhum, "", aLote, aeNacional},  // teCancelamentoMDFeAutComCTe
    {"790700", "AverbacaoExportacao", feNFe, "", nullptr, "", deNenhum, "", aLote, aeNacional},  // teAverbacaoExportacao
    {"240130", "AutCteComplementar", 0, "", nullptr, "", deNenhum, "", aLote, aeNacional},  // teAutCteComplementar
    {"240131", "CancCteComplementar", 0, "", nullptr, "", deNenhum, "", aLote, aeNacional},  // teCancCteComplementar
    {"240140", "CTeSubstituicao", 0, "", nullptr, "", deNenhum, "", aLote, aeNacional},  // teCTeSubstituicao
    {"240150", "CTeAnulacao", 0, "", nullptr, "", deNenhum, "", aLote, aeNacional},  // teCTeAnulacao
    {"240160", "LiberacaoEPEC", 0, "", nullptr, "", deNenhum, "", aLote, aeNacional},  // teLiberacaoEPEC
    {"240170", "LiberacaoPrazoCanc", 0, "", nullptr, "", deNenhum, "", aLote, aeNacional},  // teLiberacaoPrazoCanc
    {"440130", "AutorizadoRedespacho", 0, "", nullptr, "", deNenhum, "", aLote, aeNacional},  // teAutorizadoRedespacho
    {"440140", "AutorizadoRedespIntermed", 0, "", nullptr, "", deNenhum, "", aLote, aeNacional},  // teautorizadoRedespIntermed
    {"440150", "AutorizadoSubcontratacao", 0, "", nullptr, "", deNenhum, "", aLote, aeNacional},  // teAutorizadoSubcontratacao
    {"440160", "AutorizadoServMultimodal", 0, "", nullptr, "", deNenhum, "", aLote, aeNacional},  // teautorizadoServMultimodal
    {"110112", "CancelamentoPorSubstituicao", feNFe, "Cancelamento por substituicao", nullptr, "e110112", dePadrao, "-can-eve.xml", aLote, aeDaNota},  // teCancSubst
    {"110116", "AlteracaoPoltrona", 0, "", nullptr, "", deNenhum, "", aLote, aeNacional},  // teAlteracaoPoltrona
    {"110180", "", feNFe | feCTe, "Comprovante de Entrega do CT-e", nullptr, "", deNenhum, "", aLote, aeNacional},  // teComprEntrega
    {"110181", "", feCTe, "", nullptr, "", deNenhum, "", aLote, aeNacional},  // teCancComprEntrega
    {"110115", "", feMDFe, "Inclusao DF-e", nullptr, "", deNenhum, "", aLote, aeNacional},  // teInclusaoDFe
    {"240140", "", 0, "", nullptr, "", deNenhum, "", aLote, aeNacional},  // teAutorizadoSubstituicao
    {"240150", "", 0, "", nullptr, "", deNenhum, "", aLote, aeNacional},  // teAutorizadoAjuste
    {"240170", "", 0, "", nullptr, "", deNenhum, "", aLote, aeNacional},  // teLiberacaoPrazoCancelado
    {"110116", "", feMDFe, "Pagamento Operacao MDF-e", nullptr, "", deNenhum, "", aLote, aeNacional},  // tePagamentoOperacao
    {"110117", "ExcessoBagagem", 0, "", nullptr, "", deNenhum, "", aLote, aeNacional},  // teExcessoBagagem
    {"310112", "EncerramentoFisco", 0, "", nullptr, "", deNenhum, "", aLote, aeNacional},  // teEncerramentoFisco
    {"110130", "ComprEntregaNFe", feNFe, "Comprovante de Entrega da NF-e", nullptr, "e110130", dePadrao, "-comp-entr.xml", aChave, aeNacional},  // teComprEntregaNFe
    {"110131", "CancComprEntregaNFe", feNFe, "Cancelamento Comprovante de Entrega da NF-e", nullptr, "e110131", dePadrao, "-can-entr.xml", aChave, aeNacional},  // teCancComprEntregaNFe
    {"110150", "AtorInteressadoNFe", feNFe, "Ator interessado na NF-e", nullptr, "e110150", deComAcentos, "-ator-inter.xml", aChave, aeNacional},  // teAtorInteressadoNFe
    {"610130", "ComprEntregaCTe", feNFe, "", nullptr, "", deNenhum, "", aLote, aeNacional},  // teComprEntregaCTe
    {"610131", "CancComprEntregaCTe", feNFe, "", nullptr, "", deNenhum, "", aLote, aeNacional},  // teCancComprEntregaCTe
    {"110117", "", feMDFe, "Confirmacao Servico Transporte", nullptr, "", deNenhum, "", aLote, aeNacional},  // teConfirmaServMDFe
    {"110118", "", feMDFe, "Alteracao Pagamento Servico MDFe", nullptr, "", deNenhum, "", aLote, aeNacional},  // teAlteracaoPagtoServMDFe
    {"610111", "CancPrestDesacordo", feCTe, "", nullptr, "", deNenhum, "", aLote, aeNacional},  // teCancPrestDesacordo
    {"110190", "InsucessoEntregaCTe", feCTe, "", nullptr, "", deNenhum, "", aLote, aeNacional},  // teInsucessoEntregaCTe
    {"110191", "CancInsucessoEntregaCTe", feCTe, "", nullptr, "", deNenhum, "", aLote, aeNacional},  // teCancInsucessoEntregaCTe
    {"110192", "", feNFe, "Insucesso na Entrega da NF-e", nullptr, "e110192", dePadrao, "", aLote, aeSVRS},  // teInsucessoEntregaNFe
    {"110193", "", feNFe, "Cancelamento Insucesso na Entrega da NF-e", nullptr, "e110193", dePadrao, "", aLote, aeSVRS},  // teCancInsucessoEntregaNFe
    {"110750", "ConcFinanceira", feNFe, "ECONF", nullptr, "e110750", dePadrao, "", aLote, aeSVRSNaNFe},  // teConcFinanceira
    {"110751", "CancConcFinanceira", feNFe, "Cancelamento Conciliação Financeira", nullptr, "e110751", deComAcentos, "", aLote, aeSVRSNaNFe},  // teCancConcFinanceira
    {"510630", "RegistroPassagemMDFe", feNFe | feCTe, "", nullptr, "", deNenhum, "", aLote, aeNacional},  // teRegistroPassagemMDFe
    {"110001", "CancGenerico", feNFe, "Cancelamento de Evento", nullptr, "e110001", dePadrao, "", aLote, aeSVRS},  // teCancGenerico
    {"112110", "PagIntegLibCredPresAdq", feNFe, "Informação de efetivo pagamento integral para liberar crédito presumido do adquirente", nullptr, "e112110", deComAcentos, "", aLote, aeSVRS},  // tePagIntegLibCredPresAdq
    {"112120", "ImporALCZFM", feNFe, "Importação em ALC/ZFM não convertida em isenção", nullptr, "e112120", deNenhum, "", aLote, aeSVRS},  // teImporALCZFM
    {"112130", "PerecPerdaRouboFurtoTranspContratFornec", feNFe, "Perecimento, perda, roubo ou furto durante o transporte contratado pelo fornecedor", nullptr, "e112130", deNenhum, "", aLote, aeSVRS},  // tePerecPerdaRouboFurtoTranspContratFornec
    {"112140", "FornecNaoRealizPagAntec", feNFe, "Fornecimento não realizado com pagamento antecipado", nullptr, "e112140", deNenhum, "", aLote, aeSVRS},  // teFornecNaoRealizPagAntec
    {"211110", "SolicApropCredPres", feNFe, "Solicitação de Apropriação de crédito presumido", nullptr, "e211110", deComAcentos, "", aLote, aeSVRS},  // teSolicApropCredPres
    {"211120", "DestItemConsPessoal", feNFe, "Destinação de item para consumo pessoal", nullptr, "e211120", deComAcentos, "", aLote, aeSVRS},  // teDestItemConsPessoal
    {"211124", "PerecPerdaRouboFurtoTranspContratAqu", feNFe, "Perecimento, perda, roubo ou furto durante o transporte contratado pelo adquirente", nullptr, "e211124", deComAcentos, "", aLote, aeSVRS},  // tePerecPerdaRouboFurtoTranspContratAqu
    {"211128", "AceiteDebitoApuracaoNotaCredito", feNFe, "Aceite de débito na apuração por emissão de nota de crédito", nullptr, "e211128", deNenhum, "", aLote, aeSVRS},  // teAceiteDebitoApuracaoNotaCredito
    {"211130", "ImobilizacaoItem", feNFe, "Imobilização de Item", nullptr, "e211130", deComAcentos, "", aLote, aeSVRS},  // teImobilizacaoItem
    {"211140", "SolicApropCredCombustivel", feNFe, "Solicitação de Apropriação de Crédito de Combustível", nullptr, "e211140", deComAcentos, "", aLote, aeSVRS},  // teSolicApropCredCombustivel
    {"211150", "SolicApropCredBensServicos", feNFe, "Solicitação de Apropriação de Crédito para bens e serviços que dependem de atividade do adquirente", nullptr, "e211150", deComAcentos, "", aLote, aeSVRS},  // teSolicApropCredBensServicos
    {"212110", "ManifPedTransfCredIBSSucessao", feNFe, "", "", "e212110", deNenhum, "", aLote, aeSVRS},  // teManifPedTransfCredIBSSucessao
    {"212120", "ManifPedTransfCredCBSSucessao", feNFe, "", "", "e212120", deNenhum, "", aLote, aeSVRS},  // teManifPedTransfCredCBSSucessao
    // The payment linkage and the Simples Nacional's taxation mean the same in every family; the
    // two taxation events are the tax authority's, which the issuer receives and never sends.
    {"110300", "VinculacaoPagamento", feCTe, "Vinculação do Pagamento", nullptr, "", deNenhum, "", aLote, aeNacional},  // teVinculacaoPagamento
    {"412140", "TributacaoSimplesNacional", feCTe, "Tributação do Simples Nacional", nullptr, "", deNenhum, "", aLote, aeNacional},  // teTributacaoSimplesNacional
    {"110301", "CancVinculacaoPagamento", feCTe, "Cancelamento da vinculação do pagamento", nullptr, "", deNenhum, "", aLote, aeNacional},  // teCancVinculacaoPagamento
    {"412141", "CancTributacaoSimplesNacional", feCTe, "Cancelamento da Tributação do Simples Nacional", nullptr, "", deNenhum, "", aLote, aeNacional},  // teCancTributacaoSimplesNacional
};

// Catches a row added or dropped without its counterpart being considered; the number has to be
// updated with the enumeration. std::size is available through string_view, so no further header
// is needed.
static_assert(std::size(CSTIcms) == 33);
// Checks only the count. Two swapped rows still compile and give both members the wrong data, so
// after an edit compare the enumerator name at the end of each row with the declaration order in
// TiposEvento.h.
static_assert(std::size(TipoEvento) == 97);

}  // namespace tarvo::tabelas
