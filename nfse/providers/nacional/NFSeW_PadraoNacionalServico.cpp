// The DPS of the national layout: the service and values groups.

#include "dfe/base/StrUtils.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/CodigosPais.h"
#include "nfse/providers/nacional/NFSeW_PadraoNacional.h"
#include "nfse/providers/nacional/NFSeW_PadraoNacionalLeiaute.h"

namespace tarvo::nfse {

namespace {

using enum TZUReTipoCampo;

Variant Data(TDateTime d) { return Variant::FromDateTime(d); }

// The values are positional, in the member order of TLeiauteDPS. The booleans convert into one
// another, as do the two names, so a member moved or inserted in the struct can shift a meaning
// here without a compile error; both rows have to change with it.
constexpr TLeiauteDPS kLeiaute100{false, false, true, "desc", "id", true};
constexpr TLeiauteDPS kLeiaute101{true, true, false, "xNome", "idAtvEvt", false};

}  // namespace

// The rows have static storage, so the reference stays valid for as long as the program runs. The
// test names ve100 alone: a new enumerator of TVersaoNFSe takes the 1.01 row until it gets a case
// of its own.
const TLeiauteDPS& LeiauteDPS(TVersaoNFSe Versao) {
  return Versao == TVersaoNFSe::ve100 ? kLeiaute100 : kLeiaute101;
}

// ---------------------------------------------------------------------------------------------
// serv

TNFSeWClass::TNoXml TNFSeW_PadraoNacional::GerarServico() {
  // The order of the calls is the order of the children in serv, which the schema checks. The
  // place of service and the service code are built for every note; the other six builders return
  // nullptr when the note holds nothing for their group, and lsadppu and explRod also when the
  // layout lacks them.
  TNoXml no = CreateElement("serv");
  no->AppendChild(GerarLocalPrestacao());
  no->AppendChild(GerarCodigoServico());
  no->AppendChild(GerarComercioExterior());
  no->AppendChild(GerarLocacao());
  no->AppendChild(GerarObra());
  no->AppendChild(GerarAtividadeEvento());
  no->AppendChild(GerarExploracaoRodoviaria());
  no->AppendChild(GerarInformacoesComplementares());
  return no;
}

TNFSeWClass::TNoXml TNFSeW_PadraoNacional::GerarLocalPrestacao() {
  const TDadosServico& s = NFSe->Servico;
  TNoXml no = CreateElement("locPrest");
  // The city and the country are a choice, and a filled city wins even if a country is set too.
  // With no city the country element is the required one, so CodigoPais has to hold a code that
  // CodPaisToSiglaISO can turn into its two letters.
  if (!s.CodigoMunicipio.empty())
    no->AppendChild(AddNode(tcStr, "#1", "cLocPrestacao", 7, 7, 1, s.CodigoMunicipio, "Local da prestação"));
  else
    no->AppendChild(AddNode(tcStr, "#1", "cPaisPrestacao", 2, 2, 1, CodPaisToSiglaISO(s.CodigoPais),
                            "País da prestação"));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_PadraoNacional::GerarCodigoServico() {
  const TDadosServico& s = NFSe->Servico;
  TNoXml no = CreateElement("cServ");
  // The three numbers given to AddNode are the least size, the greatest size and the occurrence.
  // An occurrence of 1 marks a required field, whose absence becomes an alert; 0 lets an empty one
  // be left out, as with cTribMun below.
  no->AppendChild(AddNode(tcStr, "#1", "cTribNac", 6, 6, 1, s.ItemListaServico, "Código de tributação nacional"));
  no->AppendChild(AddNode(tcStr, "#1", "cTribMun", 3, 3, 0, s.CodigoTributacaoMunicipio,
                          "Código de tributação municipal"));
  // Kept as a lambda because the place of the description depends on the release while its content
  // does not. The two tests below are opposites, so it is appended exactly once: after cTribMun
  // with release 0, after cIntContrib from release 1 on.
  auto descricao = [&] {
    return AddNode(tcStr, "#1", "xDescServ", 1, 2000, 1, ComQuebrasDeLinha(s.Discriminacao), "Descrição do serviço");
  };
  if (!FRelease.Raiz()) no->AppendChild(descricao());
  no->AppendChild(AddNode(tcStr, "#1", "cNBS", 9, 9, 0, s.CodigoNBS, "Código NBS"));
  no->AppendChild(AddNode(tcStr, "#1", "cIntContrib", 1, 20, 0, s.CodigoInterContr, "Código interno do contribuinte"));
  if (FRelease.Raiz()) no->AppendChild(descricao());
  return no;
}

TNFSeWClass::TNoXml TNFSeW_PadraoNacional::GerarComercioExterior() {
  const TComExterior& c = NFSe->Servico.comExt;
  const bool r2 = FRelease.Destinatario();
  // What reveals a foreign-trade service differs by release. Before release 2 the amount in
  // foreign currency alone decides; from it on, the currency, that amount or the invoice value is
  // enough. With tpMoeda 220 and both amounts zero, release 1 leaves comExt out and release 2
  // writes it.
  if (r2 ? c.tpMoeda <= 0 && c.vServMoeda <= 0 && c.vFatura <= 0 : c.vServMoeda <= 0) return nullptr;
  TNoXml no = CreateElement("comExt");
  no->AppendChild(AddNode(tcStr, "#1", "mdPrestacao", 1, 1, 1, MdPrestacaoToStr(c.mdPrestacao)));
  no->AppendChild(AddNode(tcStr, "#1", "vincPrest", 1, 1, 1, VincPrestToStr(c.vincPrest)));
  no->AppendChild(AddNode(tcInt, "#1", "tpMoeda", 3, 3, 1, c.tpMoeda));
  // From release 2 the invoice number and value stand where vServMoeda stood, and both are
  // optional. vServMoeda then still counts in the test above, though it is not written.
  if (r2) {
    no->AppendChild(AddNode(tcStr, "#1", "nFatura", 1, 20, 0, c.nFatura, "Número da fatura"));
    no->AppendChild(AddNode(tcDe2, "#1", "vFatura", 1, 15, 0, c.vFatura, "Valor da fatura"));
  } else {
    no->AppendChild(AddNode(tcDe2, "#1", "vServMoeda", 1, 15, 1, c.vServMoeda));
  }
  no->AppendChild(AddNode(tcStr, "#1", "mecAFComexP", 2, 2, 1, MecAFComexPToStr(c.mecAFComexP)));
  no->AppendChild(AddNode(tcStr, "#1", "mecAFComexT", 2, 2, 1, MecAFComexTToStr(c.mecAFComexT)));
  no->AppendChild(AddNode(tcStr, "#1", "movTempBens", 1, 1, 1, MovTempBensToStr(c.movTempBens)));
  // One note field serves two element names: nDI holds what goes out as nDUIMP from release 2, and
  // nRE what goes out as nDUE. The size limits move with the names, from 12 to 15 and from 12 to
  // 14, so name and limit have to change together.
  no->AppendChild(AddNode(tcStr, "#1", r2 ? "nDUIMP" : "nDI", 1, r2 ? 15 : 12, 0, c.nDI));
  no->AppendChild(AddNode(tcStr, "#1", r2 ? "nDUE" : "nRE", 1, r2 ? 14 : 12, 0, c.nRE));
  no->AppendChild(AddNode(tcInt, "#1", "mdic", 1, 1, 1, c.mdic));
  if (r2) no->AppendChild(AddNode(tcStr, "#1", "nContCambio", 1, 20, 0, c.nContCambio, "Número do contrato de câmbio"));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_PadraoNacional::GerarLocacao() {
  const TLocacao& l = NFSe->Servico.Locacao;
  // The extension is what tells that the note has a lease: without it the group is absent,
  // whatever the category, the object or the number of posts say.
  if (l.extensao.empty()) return nullptr;
  // This test has to come after the one for an empty lease. The other way round, each DPS of
  // layout 1.01 would raise the alert, even for a note that has no lease at all.
  if (!Leiaute().LocacaoEPedagio) {
    wAlerta("#1", "lsadppu", "Locação, sublocação, arrendamento, direito de passagem ou permissão de uso",
            "O leiaute da data da DPS não tem o grupo lsadppu: o grupo não foi gerado");
    return nullptr;
  }
  TNoXml no = CreateElement("lsadppu");
  no->AppendChild(AddNode(tcStr, "#1", "categ", 1, 1, 1, CategToStr(l.categ)));
  no->AppendChild(AddNode(tcStr, "#1", "objeto", 1, 1, 1, ObjetoToStr(l.objeto)));
  no->AppendChild(AddNode(tcStr, "#1", "extensao", 1, 5, 1, l.extensao));
  no->AppendChild(AddNode(tcInt, "#1", "nPostes", 1, 6, 1, l.nPostes));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_PadraoNacional::GerarObra() {
  const TDadosConstrucaoCivil& o = NFSe->ConstrucaoCivil;
  const TEndereco& e = o.Endereco;
  // The registration is the work's own; the work is then named by one of its code, its CIB or
  // its address.
  TNoXml nome;
  // The first of code, CIB and address that is filled names the work, and the others are not
  // written: a work with both a code and a CEP goes out with cObra alone. For an address, country
  // 0 and country 1058 both take the CEP form, unless a read DPS wrote endExt.
  if (!o.CodigoObra.empty())
    nome = AddNode(tcStr, "#1", "cObra", 1, 30, 1, o.CodigoObra, "Código da obra");
  else if (!o.cCIB.empty())
    nome = AddNode(tcStr, "#1", "cCIB", 8, 8, 1, o.cCIB, "Código do imóvel no cadastro imobiliário (CIB)");
  else if (!e.CEP.empty() || !e.Endereco.empty())
    // The foreign part names no country: a read DPS says which part it wrote.
    nome = GerarEnderecoSimples(e, (e.CodigoPais != 0 && e.CodigoPais != 1058) || Lido("serv/obra/end/endExt"));
  // Two cases reach this line without a name. With no registration either, the note has no work
  // and nothing is said. With a registration alone, the group is written with inscImobFisc and the
  // issuer gets the alert that the work is not identified.
  if (!nome && o.inscImobFisc.empty()) return nullptr;
  TNoXml no = CreateElement("obra");
  no->AppendChild(AddNode(tcStr, "#1", "inscImobFisc", 1, 30, 0, o.inscImobFisc, "Inscrição imobiliária fiscal"));
  if (!nome)
    wAlerta("#1", "cObra", "Código da obra",
            "A obra deve ser identificada pelo código, pelo CIB ou pelo endereço");
  // The name goes after the registration, which is why it is built first and appended last. It is
  // moved away here, so a test of nome has to stay above this line.
  no->AppendChild(std::move(nome));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_PadraoNacional::GerarAtividadeEvento() {
  const TEvento& ev = NFSe->Servico.Evento;
  // The event's name decides whether the group exists; dates, identifier or address without it
  // write nothing.
  if (ev.xNome.empty()) return nullptr;
  TNoXml no = CreateElement("atvEvento");
  // The layout row gives the element its name: the same xNome goes out as "desc" in 1.00 and as
  // "xNome" in 1.01. The identifier below follows the same rule, as "id" or "idAtvEvt".
  no->AppendChild(AddNode(tcStr, "#1", Leiaute().NomeEvento, 1, 255, 1, ev.xNome, "Nome do evento"));
  no->AppendChild(AddNode(tcDat, "#1", "dtIni", 10, 10, 1, Data(ev.dtIni), "Data de início"));
  no->AppendChild(AddNode(tcDat, "#1", "dtFim", 10, 10, 1, Data(ev.dtFim), "Data de fim"));
  // Identifier and address are a choice, and the identifier wins. For the address, a filled UF
  // selects the foreign form, where GerarEnderecoSimples writes it as xEstProvReg; the CEP form is
  // for an address with UF empty. This differs from the work, whose country code makes the choice.
  if (!ev.idAtvEvt.empty())
    no->AppendChild(AddNode(tcStr, "#1", Leiaute().IdEvento, 1, 30, 1, ev.idAtvEvt, "Identificação do evento"));
  else
    no->AppendChild(GerarEnderecoSimples(ev.Endereco, !ev.Endereco.UF.empty()));
  // The layout's tables give the event's municipality no place inside the group yet: it is not
  // written on a guess, and the issuer is told.
  if (FRelease.Destinatario() && !ev.cMun.empty())
    wAlerta("#1", "cMun", "Município do evento",
            "O leiaute publicado não dá a posição de atvEvento/cMun: o campo não foi gerado");
  return no;
}

TNFSeWClass::TNoXml TNFSeW_PadraoNacional::GerarExploracaoRodoviaria() {
  const TExplRod& r = NFSe->Servico.ExplRod;
  // The axle count tells whether the note has a toll operation, since a vehicle has at least one.
  // As in GerarLocacao, it is tested before the layout, so that the alert reaches just the notes
  // that hold such data.
  if (r.nEixos < 1) return nullptr;
  if (!Leiaute().LocacaoEPedagio) {
    wAlerta("#1", "explRod", "Exploração rodoviária",
            "O leiaute da data da DPS não tem o grupo explRod: o grupo não foi gerado");
    return nullptr;
  }
  TNoXml no = CreateElement("explRod");
  no->AppendChild(AddNode(tcStr, "#1", "categVeic", 2, 2, 1, CategVeicToStr(r.categVeic)));
  no->AppendChild(AddNode(tcInt, "#1", "nEixos", 1, 2, 1, r.nEixos));
  no->AppendChild(AddNode(tcStr, "#1", "rodagem", 1, 1, 1, RodagemToStr(r.rodagem)));
  no->AppendChild(AddNode(tcStr, "#1", "sentido", 1, 3, 1, r.sentido));
  no->AppendChild(AddNode(tcStr, "#1", "placa", 7, 7, 1, r.placa));
  no->AppendChild(AddNode(tcStr, "#1", "codAcessoPed", 10, 10, 1, r.codAcessoPed));
  no->AppendChild(AddNode(tcStr, "#1", "codContrato", 4, 4, 1, r.codContrato));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_PadraoNacional::GerarInformacoesComplementares() {
  const TinfoCompl& i = NFSe->Servico.infoCompl;
  // One filled field among the five is enough for the group, and the empty ones are then left out
  // one by one through their occurrence of 0.
  if (i.idDocTec.empty() && i.docRef.empty() && i.xPed.empty() && i.xItemPed.empty() && i.xInfComp.empty())
    return nullptr;
  TNoXml no = CreateElement("infoCompl");
  no->AppendChild(AddNode(tcStr, "#1", "idDocTec", 1, 40, 0, i.idDocTec));
  no->AppendChild(AddNode(tcStr, "#1", "docRef", 1, 255, 0, i.docRef));
  no->AppendChild(AddNode(tcStr, "#1", "xPed", 1, 60, 0, i.xPed, "Número do pedido"));
  // The items sit in a wrapper element of their own, created only when there is an item, so that
  // an empty gItemPed is not written. With 120 items all 120 go out and one alert is raised; with
  // 99 there is none.
  if (!i.xItemPed.empty()) {
    TNoXml itens = CreateElement("gItemPed");
    for (const std::string& item : i.xItemPed)
      itens->AppendChild(AddNode(tcStr, "#1", "xItemPed", 1, 60, 1, item, "Item do pedido"));
    // The national system takes at most 99; the issuer is told, and nothing is dropped.
    if (i.xItemPed.size() > 99)
      wAlerta("#1", "xItemPed", "Item do pedido", "Número de ocorrências maior que o máximo permitido - Máximo 99");
    no->AppendChild(std::move(itens));
  }
  no->AppendChild(AddNode(tcStr, "#1", "xInfComp", 1, 2000, 0, i.xInfComp));
  return no;
}

// ---------------------------------------------------------------------------------------------
// IBSCBS of the reform layout's releases: indFinal, cIndOp (now optional), tpOper, gRefNFSe,
// tpEnteGov, imovel, the condominiums, valores with trib holding CST and cClassTrib before
// gIBSCBS. Neither finNFSe (at the root) nor indDest and dest (at the root from release 2).

TNFSeWClass::TNoXml TNFSeW_PadraoNacional::GerarIBSCBSRelease(const TIBSCBSDPS& g) {
  // GerarInfDps calls this only when FRelease.Raiz() holds and sends the DPS without a release to
  // GerarIBSCBS. The release is therefore at least 1 here, and the tests below need only tell
  // release 1 from the later ones.
  TNoXml no = CreateElement("IBSCBS");
  no->AppendChild(AddNode(tcStr, "#1", "indFinal", 1, 1, 1, IndFinalToStr(g.indFinal)));
  no->AppendChild(AddNode(tcStr, "#1", "cIndOp", 6, 6, 0, g.cIndOp));
  no->AppendChild(AddNode(tcStr, "#1", "tpOper", 1, 1, NrOcorrtpOper, tpOperGovToStr(g.tpOper)));
  // The wrapper is created only for a note that references others, and then holds one refNFSe for
  // each key, in the order of the list.
  if (g.gRefNFSe.Count() > 0) {
    TNoXml ref = Document().CreateElement("gRefNFSe");
    for (int i = 0; i < g.gRefNFSe.Count(); ++i)
      ref->AppendChild(AddNode(tcStr, "#1", "refNFSe", 50, 50, 1, g.gRefNFSe.Items(i)->refNFSe,
                               "Chave da NFS-e referenciada"));
    no->AppendChild(std::move(ref));
  }
  no->AppendChild(AddNode(tcStr, "#1", "tpEnteGov", 1, 1, 0, tpEnteGovToStr(g.tpEnteGov)));
  // From release 2 GerarInfDps writes indDest and dest itself, next to the taker. Without this
  // test the same recipient would appear twice in the document.
  if (!FRelease.Destinatario()) {
    // Release 1 still carries the recipient inside the group, after tpEnteGov.
    no->AppendChild(AddNode(tcStr, "#1", "indDest", 1, 1, NrOcorrindDest, IndDestToStr(g.indDest)));
    if (!g.dest.xNome.empty()) no->AppendChild(GerarGrupoPessoa("dest", g.dest));
  }
  no->AppendChild(GerarImovel(g.imovel));
  if (FRelease.Destinatario()) no->AppendChild(GerarCondominios(g.condominios));

  // valores and trib are written whenever the IBSCBS group is, as CST and cClassTrib are required
  // in them. Both elements are filled first and then moved into their parent, inner one first;
  // after the move the local pointers no longer hold them.
  TNoXml valores = CreateElement("valores");
  TNoXml trib = CreateElement("trib");
  const TgIBSCBS& t = g.valores.trib.gIBSCBS;
  // The CST comes from the enumeration when it has a value there, and from the text in CSTTexto
  // otherwise. GerarInfDps accepts either one as a sign that the note has IBS/CBS data, so both
  // sources have to be kept in step with that test.
  trib->AppendChild(AddNode(tcStr, "#1", "CST", 3, 3, 1,
                            t.CST != TCSTIBSCBS::cstNenhum ? CSTIBSCBSToStr(t.CST) : t.CSTTexto, "CST do IBS/CBS"));
  trib->AppendChild(AddNode(tcStr, "#1", "cClassTrib", 6, 6, 1, t.cClassTrib, "Classificação tributária"));
  // gIBSCBS is written only when it has something to say beyond CST and cClassTrib: a presumed
  // credit, a regular taxation or a deferral. gDif.Informado covers the deferral stated with all
  // three percentages at zero, which the comparisons with zero alone would miss.
  const bool detalhe = t.cCredPres != TcCredPres::cpNenhum || t.gTribRegular.CSTReg != TCSTIBSCBS::cstNenhum ||
                       !t.gTribRegular.CSTRegTexto.empty() || t.gDif.Informado || t.gDif.pDifUF > 0 || t.gDif.pDifMun > 0 ||
                       t.gDif.pDifCBS > 0;
  // CST and cClassTrib are trib's own in these releases.
  if (detalhe) trib->AppendChild(GerarTribIBSCBS(t, false));
  valores->AppendChild(std::move(trib));
  no->AppendChild(std::move(valores));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_PadraoNacional::GerarCondominios(const TCondominios& c) {
  // The charges decide whether the group exists: a note with discounts and no charge gets no
  // condominios element.
  if (c.gCobranca.Count() == 0) return nullptr;
  TNoXml no = CreateElement("condominios");
  no->AppendChild(AddNode(tcDat, "#1", "dVencOrig", 10, 10, 1, Data(c.dVencOrig), "Vencimento original"));
  // Each charge becomes a gCobranca with its details nested in it, and may have none. vCobranca is
  // the value held by the note, not a sum of the details, so whoever fills the note has to keep
  // the two in agreement.
  for (int i = 0; i < c.gCobranca.Count(); ++i) {
    const TgCobrancaCollectionItem& cob = *c.gCobranca.Items(i);
    TNoXml g = CreateElement("gCobranca");
    g->AppendChild(AddNode(tcStr, "#1", "tpCobranca", 2, 2, 1, cob.tpCobranca, "Tipo de cobrança"));
    g->AppendChild(AddNode(tcDe2, "#1", "vCobranca", 1, 15, 1, cob.vCobranca, "Valor da cobrança"));
    for (int j = 0; j < cob.gDetCobranca.Count(); ++j) {
      const TgDetCobrancaCollectionItem& d = *cob.gDetCobranca.Items(j);
      TNoXml det = CreateElement("gDetCobranca");
      det->AppendChild(AddNode(tcStr, "#1", "tpDetCobranca", 3, 3, 1, d.tpDetCobranca));
      det->AppendChild(AddNode(tcDe2, "#1", "vDetCobranca", 1, 15, 1, d.vDetCobranca));
      g->AppendChild(std::move(det));
    }
    no->AppendChild(std::move(g));
  }
  // The discounts are children of condominios, not of a charge, and come after the last gCobranca.
  // Merging the two loops would mix the elements and break that order.
  for (int i = 0; i < c.gDesconto.Count(); ++i) {
    const TgDescontoCollectionItem& d = *c.gDesconto.Items(i);
    TNoXml g = CreateElement("gDesconto");
    g->AppendChild(AddNode(tcInt, "#1", "tpDesconto", 1, 1, 1, d.tpDesconto));
    g->AppendChild(AddNode(tcDe2, "#1", "vDesconto", 1, 15, 1, d.vDesconto));
    no->AppendChild(std::move(g));
  }
  return no;
}

// ---------------------------------------------------------------------------------------------
// valores

TNFSeWClass::TNoXml TNFSeW_PadraoNacional::GerarValores() {
  TNoXml no = CreateElement("valores");
  no->AppendChild(GerarValorServico());
  no->AppendChild(GerarDescontos());
  // vAjusteBC and vDedRed take the same place and never go out together. Both builders read the
  // same percentage, value and documents of the note, so the caller fills these fields alike for
  // any release, and both return nullptr when there is nothing to write.
  no->AppendChild(FRelease.Raiz() ? GerarAjusteBC() : GerarDeducoes());
  no->AppendChild(GerarTributacao());
  return no;
}

TNFSeWClass::TNoXml TNFSeW_PadraoNacional::GerarValorServico() {
  const TValores& v = NFSe->Servico.Valores;
  TNoXml no = CreateElement("vServPrest");
  // An optional amount of zero is left out, unless the note is a read DPS that wrote the element.
  // A received value of 0 in a note the program issues gives no vReceb; one read as "0.00" gets
  // occurrence 1 and is written again.
  no->AppendChild(AddNode(tcDe2, "#1", "vReceb", 1, 15, Ocorrencia("valores/vServPrest/vReceb"), v.ValorRecebido,
                          "Valor recebido pelo intermediário"));
  no->AppendChild(AddNode(tcDe2, "#1", "vServ", 1, 15, Ocorrencia("valores/vServPrest/vServ"), v.ValorServicos,
                          "Valor dos serviços"));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_PadraoNacional::GerarDescontos() {
  const TValores& v = NFSe->Servico.Valores;
  // The path starts below infDPS and has to spell the element names exactly as they are written. A
  // wrong letter makes Lido and Ocorrencia answer that the element was not read, and a zero that
  // was read would then vanish without an error.
  const std::string grupo = "valores/vDescCondIncond";
  // One positive discount opens the group and the other stays out if it is zero: 10 unconditional
  // and 0 conditional give vDescIncond alone. A read DPS that had the group keeps it even with
  // both at zero.
  if (v.DescontoIncondicionado <= 0 && v.DescontoCondicionado <= 0 && !Lido(grupo)) return nullptr;
  TNoXml no = CreateElement("vDescCondIncond");
  no->AppendChild(AddNode(tcDe2, "#1", "vDescIncond", 1, 15, Ocorrencia(grupo + "/vDescIncond"),
                          v.DescontoIncondicionado, "Desconto incondicionado"));
  no->AppendChild(AddNode(tcDe2, "#1", "vDescCond", 1, 15, Ocorrencia(grupo + "/vDescCond"), v.DescontoCondicionado,
                          "Desconto condicionado"));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_PadraoNacional::GerarDeducoes() {
  const TValores& v = NFSe->Servico.Valores;
  TNoXml no = CreateElement("vDedRed");
  // A percentage or a value of zero that a read DPS stated is its choice of the group, and stays.
  if (v.AliquotaDeducoes > 0 || (v.AliquotaDeducoes == 0 && Lido("valores/vDedRed/pDR"))) {
    no->AppendChild(AddNode(tcDe2, "#1", "pDR", 1, 5, 1, v.AliquotaDeducoes, "Percentual de dedução"));
  } else if (v.ValorDeducoes > 0 || (v.ValorDeducoes == 0 && Lido("valores/vDedRed/vDR"))) {
    no->AppendChild(AddNode(tcDe2, "#1", "vDR", 1, 15, 1, v.ValorDeducoes, "Valor de dedução"));
  } else if (v.DocDeducao.Count() > 0) {
    TNoXml documentos = CreateElement("documentos");
    for (int i = 0; i < v.DocDeducao.Count(); ++i)
      documentos->AppendChild(GerarDocumentoDeducao(*v.DocDeducao.Items(i)));
    // The national system takes at most 1000; the issuer is told, and nothing is dropped.
    AlertarOcorrencias(v.DocDeducao.Count(), 1000, "#1", "docDedRed", "Documento de dedução");
    no->AppendChild(std::move(documentos));
  } else {
    // The element created above is discarded here, because an empty vDedRed would state a
    // deduction without saying which.
    return nullptr;
  }
  return no;
}

// The adjustment of the bases (from release 1), in the place of vDedRed: the ISSQN's as a
// percentage or a value, as vDedRed was a choice of them, then the signed foreign-trade
// adjustment of the IBS/CBS base. The documents of the adjustment (docAjusteBC) are not written:
// the layout's tables name only their type.
TNFSeWClass::TNoXml TNFSeW_PadraoNacional::GerarAjusteBC() {
  const TValores& v = NFSe->Servico.Valores;
  TNoXml no = CreateElement("vAjusteBC");
  // The same order of choice as in GerarDeducoes: percentage, then value, then documents. The
  // documents are looked at last, so the alert is raised only when neither of the other two gives
  // the adjustment.
  if (v.AliquotaDeducoes > 0)
    no->AppendChild(AddNode(tcDe2, "#1", "pAjusteBCISSQN", 1, 5, 1, v.AliquotaDeducoes,
                            "Percentual de ajuste da base do ISSQN"));
  else if (v.ValorDeducoes > 0)
    no->AppendChild(AddNode(tcDe2, "#1", "vAjusteBCISSQN", 1, 15, 1, v.ValorDeducoes,
                            "Valor de ajuste da base do ISSQN"));
  else if (v.DocDeducao.Count() > 0)
    wAlerta("#1", "docAjusteBC", "Documentos de ajuste da base",
            "O leiaute publicado não dá os campos de docAjusteBC: os documentos não foram gerados");
  // This adjustment stands beside the ISSQN's and does not depend on the choice above. The test is
  // for a difference from zero, not for a positive number, since the value may lower the base:
  // -150 is written too. The limit of 16 leaves room for the sign over the usual 15.
  if (FRelease.Destinatario() && v.vAjusteBCIBSCBSComExt != 0) {
    // Signed: the layout's decimal type of two places with its sign.
    no->AppendChild(AddNode(tcDe2, "#1", "vAjusteBCIBSCBSComExt", 1, 16, 1, v.vAjusteBCIBSCBSComExt,
                            "Ajuste da base do IBS/CBS no comércio exterior"));
  }
  // A note with documents alone has had its alert by now but added no child; the empty group is
  // dropped rather than written.
  if (no->Childrens().Count() == 0) return nullptr;
  return no;
}

TNFSeWClass::TNoXml TNFSeW_PadraoNacional::GerarDocumentoDeducao(const TDocDeducaoCollectionItem& d) {
  TNoXml no = CreateElement("docDedRed");
  // A document is identified in one way, by the first that is filled: NFS-e key, NF-e key,
  // municipal NFS-e, NFNFS, fiscal document number, and last nDoc. For the two composite forms a
  // single field decides (cMunNFSeMun, nNFS), and their remaining fields are then required.
  if (!d.chNFSe.empty()) {
    no->AppendChild(AddNode(tcStr, "#1", "chNFSe", 50, 50, 1, d.chNFSe, "Chave da NFS-e"));
  } else if (!d.chNFe.empty()) {
    no->AppendChild(AddNode(tcStr, "#1", "chNFe", 44, 44, 1, d.chNFe, "Chave da NF-e"));
  } else if (!d.NFSeMun.cMunNFSeMun.empty()) {
    TNoXml m = CreateElement("NFSeMun");
    m->AppendChild(AddNode(tcStr, "#1", "cMunNFSeMun", 7, 7, 1, d.NFSeMun.cMunNFSeMun));
    m->AppendChild(AddNode(tcStr, "#1", "nNFSeMun", 15, 15, 1, d.NFSeMun.nNFSeMun));
    m->AppendChild(AddNode(tcStr, "#1", "cVerifNFSeMun", 1, 9, 1, d.NFSeMun.cVerifNFSeMun));
    no->AppendChild(std::move(m));
  } else if (!d.NFNFS.nNFS.empty()) {
    TNoXml nf = CreateElement("NFNFS");
    nf->AppendChild(AddNode(tcStr, "#1", "nNFS", 7, 7, 1, d.NFNFS.nNFS));
    nf->AppendChild(AddNode(tcStr, "#1", "modNFS", 15, 15, 1, d.NFNFS.modNFS));
    nf->AppendChild(AddNode(tcStr, "#1", "serieNFS", 1, 15, 1, d.NFNFS.serieNFS));
    no->AppendChild(std::move(nf));
  } else if (!d.nDocFisc.empty()) {
    no->AppendChild(AddNode(tcStr, "#1", "nDocFisc", 1, 255, 1, d.nDocFisc));
  } else {
    no->AppendChild(AddNode(tcStr, "#1", "nDoc", 1, 255, 0, d.nDoc));
  }
  no->AppendChild(AddNode(tcStr, "#1", "tpDedRed", 1, 2, 1, TpDedRedToStr(d.tpDedRed), "Tipo de dedução"));
  no->AppendChild(AddNode(tcStr, "#1", "xDescOutDed", 1, 150, 0, d.xDescOutDed));
  no->AppendChild(AddNode(tcDat, "#1", "dtEmiDoc", 10, 10, 1, Data(d.dtEmiDoc), "Data de emissão do documento"));
  no->AppendChild(AddNode(tcDe2, "#1", "vDedutivelRedutivel", 1, 15, 1, d.vDedutivelRedutivel));
  no->AppendChild(AddNode(tcDe2, "#1", "vDeducaoReducao", 1, 15, 1, d.vDeducaoReducao));
  const TInfoPessoa& f = d.fornec;
  // The supplier is optional and its name tells whether there is one. GerarPessoa writes it with
  // the same children as the taker and the intermediary, so a change made there for them reaches
  // this group too.
  if (!f.RazaoSocial.empty())
    no->AppendChild(GerarPessoa("fornec", f.Identificacao, f.RazaoSocial, f.Endereco, f.Contato));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_PadraoNacional::GerarTributacao() {
  TNoXml no = CreateElement("trib");
  // The municipal taxes and the total are written for every note; the federal group returns
  // nullptr when it has neither values nor a read group to keep.
  no->AppendChild(GerarTributacaoMunicipal());
  no->AppendChild(GerarTributacaoFederal());
  no->AppendChild(GerarTotalTributos());
  return no;
}

TNFSeWClass::TNoXml TNFSeW_PadraoNacional::GerarTributacaoMunicipal() {
  const TtribMun& t = NFSe->Servico.Valores.tribMun;
  // The two layouts share most fields of this group and differ in their order. Each optional part
  // is therefore a lambda that builds its node when called, and the branches at the end only
  // arrange the calls.
  const bool v100 = Leiaute().TribMunicipal100;
  TNoXml no = CreateElement("tribMun");
  no->AppendChild(AddNode(tcStr, "#1", "tribISSQN", 1, 1, 1, TribISSQNToStr(t.tribISSQN), "Tributação do ISSQN"));
  if (t.cPaisResult > 0)
    no->AppendChild(AddNode(tcStr, "#1", "cPaisResult", 2, 2, 0, CodPaisToSiglaISO(t.cPaisResult),
                            "País do resultado do serviço"));

  // Written for an immune operation, and wherever a read DPS stated it.
  auto tpImunidade = [&]() -> TNoXml {
    if (t.tribISSQN != TtribISSQN::tiImunidade && !Lido("valores/trib/tribMun/tpImunidade")) return nullptr;
    return AddNode(tcStr, "#1", "tpImunidade", 1, 1, 0, TpImunidadeToStr(t.tpImunidade), "Tipo de imunidade");
  };
  // The return type is spelled out because one path returns nullptr and the other a node; the
  // compiler could not deduce one type from both. A filled process number is what marks the
  // suspension, and tpSusp alone writes nothing.
  auto exigSusp = [&]() -> TNoXml {
    if (t.nProcesso.empty()) return nullptr;
    TNoXml g = CreateElement("exigSusp");
    g->AppendChild(AddNode(tcStr, "#1", "tpSusp", 1, 1, 1, TpSuspToStr(t.tpSusp), "Tipo de suspensão"));
    g->AppendChild(AddNode(tcStr, "#1", "nProcesso", 30, 30, 1, t.nProcesso, "Número do processo"));
    return g;
  };
  auto bm = [&]() -> TNoXml {
    // The number of the benefit decides whether the group exists, so a reduction without that
    // number is not written.
    if (t.nBM.empty()) return nullptr;
    TNoXml g = CreateElement("BM");
    if (v100) g->AppendChild(AddNode(tcStr, "#1", "tpBM", 1, 1, 1, TpBMToStr(t.tpBM), "Tipo de benefício municipal"));
    g->AppendChild(AddNode(tcStr, "#1", "nBM", 14, 14, 1, t.nBM, "Número do benefício municipal"));
    // The reduction is a value or a percentage, or neither; the one stated is written, a zero too.
    const std::string reducao = "valores/trib/tribMun/BM/";
    // The value is tried before the percentage, and one of them at most is written: a value of 100
    // with 20 percent gives vRedBCBM alone.
    if (t.vRedBCBM > 0 || Lido(reducao + "vRedBCBM"))
      g->AppendChild(AddNode(tcDe2, "#1", "vRedBCBM", 1, 15, 1, t.vRedBCBM, "Valor da redução da base"));
    else if (t.pRedBCBM > 0 || Lido(reducao + "pRedBCBM"))
      g->AppendChild(AddNode(tcDe2, "#1", "pRedBCBM", 1, 5, 1, t.pRedBCBM, "Percentual da redução da base"));
    return g;
  };
  auto tpRet = [&]() {
    return AddNode(tcStr, "#1", "tpRetISSQN", 1, 1, 1, TpRetISSQNToStr(t.tpRetISSQN), "Retenção do ISSQN");
  };
  auto pAliq = [&]() {
    // A rate of zero is left out of a note the program issues and kept where a read DPS wrote it.
    return AddNode(tcDe2, "#1", "pAliq", 1, 3, Ocorrencia("valores/trib/tribMun/pAliq"), t.pAliq, "Alíquota");
  };

  // Both branches call the same five builders in the sequence their schema requires. A field added
  // to this group needs a call in each branch that should have it, as nothing warns of a builder
  // left out of one.
  if (v100) {
    no->AppendChild(bm());
    no->AppendChild(exigSusp());
    no->AppendChild(tpImunidade());
    no->AppendChild(pAliq());
    no->AppendChild(tpRet());
  } else {
    no->AppendChild(tpImunidade());
    no->AppendChild(exigSusp());
    no->AppendChild(bm());
    no->AppendChild(tpRet());
    no->AppendChild(pAliq());
  }
  return no;
}

TNFSeWClass::TNoXml TNFSeW_PadraoNacional::GerarTributacaoFederal() {
  const TtribFed& f = NFSe->Servico.Valores.tribFed;
  const std::string grupo = "valores/trib/tribFed", pc = grupo + "/piscofins";
  // The base, the two rates and the two amounts decide whether there is a piscofins group, or its
  // presence in the read DPS. The CST and the type of retention do not open it by themselves.
  const bool piscofins =
      f.vBCPisCofins > 0 || f.pAliqPis > 0 || f.pAliqCofins > 0 || f.vPis > 0 || f.vCofins > 0 || Lido(pc);
  // A single retention is enough for tribFed: with vRetIRRF 30 and the rest at zero, the group
  // holds vRetIRRF alone. A read DPS that had the group keeps it even without values.
  if (!piscofins && f.vRetCP <= 0 && f.vRetIRRF <= 0 && f.vRetCSLL <= 0 && !Lido(grupo)) return nullptr;
  // The path is put together from the parent and the very name being written, so the lookup in the
  // read DPS cannot drift from the element: pc and "vPis" ask for
  // valores/trib/tribFed/piscofins/vPis. The limit is 15 for amounts and 5 for rates.
  auto valor = [&](const std::string& pai, const char* nome, int maximo, double v) {
    return AddNode(tcDe2, "#1", nome, 1, maximo, Ocorrencia(pai + "/" + nome), v);
  };
  TNoXml no = CreateElement("tribFed");
  if (piscofins) {
    TNoXml g = CreateElement("piscofins");
    g->AppendChild(AddNode(tcStr, "#1", "CST", 2, 2, 1, CSTNFSeToStr(f.CST), "CST do PIS/COFINS"));
    g->AppendChild(valor(pc, "vBCPisCofins", 15, f.vBCPisCofins));
    g->AppendChild(valor(pc, "pAliqPis", 5, f.pAliqPis));
    g->AppendChild(valor(pc, "pAliqCofins", 5, f.pAliqCofins));
    g->AppendChild(valor(pc, "vPis", 15, f.vPis));
    g->AppendChild(valor(pc, "vCofins", 15, f.vCofins));
    g->AppendChild(AddNode(tcStr, "#1", "tpRetPisCofins", 1, 1, 0, TpRetPisCofinsToStr(f.tpRetPisCofins)));
    no->AppendChild(std::move(g));
  }
  no->AppendChild(valor(grupo, "vRetCP", 15, f.vRetCP));
  no->AppendChild(valor(grupo, "vRetIRRF", 15, f.vRetIRRF));
  no->AppendChild(valor(grupo, "vRetCSLL", 15, f.vRetCSLL));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_PadraoNacional::GerarTotalTributos() {
  const TtotTrib& t = NFSe->Servico.Valores.totTrib;
  const std::string grupo = "valores/trib/totTrib/";
  TNoXml no = CreateElement("totTrib");
  // totTrib takes one of four forms, tried in order: amounts, percentages, the Simples Nacional
  // percentage, the indicator. The three spheres go together, so a municipal amount of 12.50 alone
  // also writes the federal and state ones, as zero.
  if (t.vTotTribFed > 0 || t.vTotTribEst > 0 || t.vTotTribMun > 0 || Lido(grupo + "vTotTrib")) {
    TNoXml g = CreateElement("vTotTrib");
    g->AppendChild(AddNode(tcDe2, "#1", "vTotTribFed", 1, 15, 1, t.vTotTribFed));
    g->AppendChild(AddNode(tcDe2, "#1", "vTotTribEst", 1, 15, 1, t.vTotTribEst));
    g->AppendChild(AddNode(tcDe2, "#1", "vTotTribMun", 1, 15, 1, t.vTotTribMun));
    no->AppendChild(std::move(g));
  } else if (t.pTotTribFed > 0 || t.pTotTribEst > 0 || t.pTotTribMun > 0 || Lido(grupo + "pTotTrib")) {
    TNoXml g = CreateElement("pTotTrib");
    g->AppendChild(AddNode(tcDe2, "#1", "pTotTribFed", 1, 5, 1, t.pTotTribFed));
    g->AppendChild(AddNode(tcDe2, "#1", "pTotTribEst", 1, 5, 1, t.pTotTribEst));
    g->AppendChild(AddNode(tcDe2, "#1", "pTotTribMun", 1, 5, 1, t.pTotTribMun));
    no->AppendChild(std::move(g));
  } else if (t.indTotTrib == TindTotTrib::indSim || Lido(grupo + "pTotTribSN")) {
    no->AppendChild(AddNode(tcDe2, "#1", "pTotTribSN", 1, 5, 1, t.pTotTribSN));
  } else {
    // This fallback keeps totTrib from being empty: a note that states no total of taxes still
    // says so through indTotTrib.
    no->AppendChild(AddNode(tcStr, "#1", "indTotTrib", 1, 1, 1, IndTotTribToStr(t.indTotTrib)));
  }
  return no;
}

}  // namespace tarvo::nfse
