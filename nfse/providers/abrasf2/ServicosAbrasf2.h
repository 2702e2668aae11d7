#pragma once

// How the ABRASF 2.x systems that are only a row are called: the request element of each
// operation with the header and the message inside nfseCabecMsg and nfseDadosMsg, under a
// prefix of the system's, and the answer under one element of the answer root. What differs
// between them (prefix, suffix of the request elements, action, answer element, how the texts
// go inside, the clean-up of the answer) is a TFormaServicoAbrasf2 and a table of operations.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/comum/ServicoAbrasf2.h"

namespace tarvo::nfse {

// The ten operations as the ABRASF service names them and answers them.
std::span<const TOperacaoServicoAbrasf2> OperacoesAbrasf2();

// A SOAP 1.1 service of a system's own operations, whose answers the readers take whole: its
// prefix (none: no declaration) declared for "{NameSpace}", the city's namespace, else the
// given one.
TServicoWSNFSe ServicoSoap11Abrasf2(const std::string& prefixo, const std::string& nameSpacePadrao);

// The services of the rows.
const TServicoWSNFSe& ServicoProdata201();
const TServicoWSNFSe& ServicoSystemPro201();
const TServicoWSNFSe& ServicoGovDigital200();
const TServicoWSNFSe& ServicoGestaoISS202();
const TServicoWSNFSe& ServicoISSCamacari201();
const TServicoWSNFSe& ServicoISSLegal203();
const TServicoWSNFSe& ServicoISSPortoVelho200();
const TServicoWSNFSe& ServicoPRODAUB204();
const TServicoWSNFSe& ServicoVirtual202();
const TServicoWSNFSe& ServicoSintese204();
const TServicoWSNFSe& ServicoSysISS202();
const TServicoWSNFSe& ServicoWebISS202();
const TServicoWSNFSe& ServicoSiapNet200();
const TServicoWSNFSe& ServicoSisPMJP202();
const TServicoWSNFSe& ServicoCoplan201();
const TServicoWSNFSe& ServicoDeISS203();
const TServicoWSNFSe& ServicoDigifred200();
const TServicoWSNFSe& ServicoActcon200();
const TServicoWSNFSe& ServicoModernizacaoPublica202();
const TServicoWSNFSe& ServicoSudoeste202();
const TServicoWSNFSe& ServicoCitta203();
const TServicoWSNFSe& ServicoDesenvolve203();
const TServicoWSNFSe& ServicoLibre204();
const TServicoWSNFSe& ServicoNotaInteligente200();
const TServicoWSNFSe& ServicoMitra200();
const TServicoWSNFSe& ServicoLink3200();
const TServicoWSNFSe& ServicoNEAInformatica200();
const TServicoWSNFSe& ServicoFisco203();
const TServicoWSNFSe& ServicoeReceita202();
const TServicoWSNFSe& ServicoEtherium203();
const TServicoWSNFSe& ServicoEtherium204();
const TServicoWSNFSe& Servico4R200();
const TServicoWSNFSe& ServicoSiapSistemas203();
const TServicoWSNFSe& ServicoIsaneto203();
const TServicoWSNFSe& ServicoISSJoinville204();
const TServicoWSNFSe& ServicofintelISS200();
const TServicoWSNFSe& ServicofintelISS202();
const TServicoWSNFSe& ServicofintelISS204();
const TServicoWSNFSe& ServicoTiplan203();
const TServicoWSNFSe& ServicoSilTecnologia203();
// SmarAPD 2.04 in its two forms: the message in a CDATA section of its lower-case operations'
// xml, as SilTecnologia and SmarAPD 2.03 are called, with the answers of the queries of
// services rendered and taken under their own roots; and the ABRASF request elements.
const TServicoWSNFSe& ServicoSmarAPD204CDATA();
const TServicoWSNFSe& ServicoSmarAPD204Requisicao();
const TServicoWSNFSe& ServicoDSF200();
const TServicoWSNFSe& ServicoDSF203();
const TServicoWSNFSe& ServicoSSInformatica203();
const TServicoWSNFSe& ServicoSH3200();
const TServicoWSNFSe& ServicoSiam200();
const TServicoWSNFSe& ServicoTcheInfo204();
const TServicoWSNFSe& ServicoTributus204();
// EL 2.04: each operation O as nfse:O around nfse:ORequest, the header and the message in CDATA,
// the action the service namespace, "/" and O; only the text of outputXML is read as the message.
const TServicoWSNFSe& ServicoEL204();
const TServicoWSNFSe& ServicoInfisc201();
const TServicoWSNFSe& ServicoRLZ203();

}  // namespace tarvo::nfse
