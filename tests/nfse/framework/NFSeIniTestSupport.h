#pragma once

// The tax reform's group of a note in the INI form, as an integrator hands it: every key of the
// form's group, in the order and shape the form writes them, so that the note read from it is
// written back to the same text. Its values are ones the national DPS takes (the keys the DPS
// has no element for, and the branches of a choice after the first stated, stay in the note).

namespace tarvo::nfse::teste {

inline constexpr const char* kIniIBSCBS =
    "[IBSCBS]\r\nfinNFSe=fnfsRegular\r\nindFinal=ifNao\r\ncIndOp=030101\r\ntpOper=3\r\ntpEnteGov=4\r\n"
    "indDest=idTomadorAdquirenteIguais\r\nmodoPrestServ=2\r\n\r\n"
    "[gRefNFSe]\r\nrefNFSe001=35503082211222333000181000000000000126030000012345\r\n"
    "refNFSe002=35503082211222333000181000000000000226030000012346\r\n\r\n"
    "[dest]\r\nCNPJ=11222333000181\r\nNIF=PT501234567\r\ncNaoNIF=tnnDispensado\r\nxNome=Destinatario = Ltda\r\n"
    "cMun=3550308\r\nCEP=01001000\r\ncPais=6076\r\ncEndPost=1000-001\r\nxCidade=Lisboa\r\nxEstProvReg=Lisboa\r\n"
    "xLgr=Praca da Se\r\nnro=1\r\nxCpl=Andar 3\r\nxBairro=Se\r\nTipoLogradouro=Pca\r\nUF=SP\r\nfone=11999998888\r\n"
    "email=dest@example.com\r\n\r\n"
    "[adq]\r\nCPF=12345678909\r\ncNaoNIF=tnnNaoInformado\r\nxNome=Adquirente da Silva\r\nxCpl=Bloco 1\\nApto 2 \\\\ fundos\r\n"
    "email=adq@example.com\r\n\r\n"
    "[imovel]\r\ninscImobFisc=IMOB-77\r\ncCIB=1234567A\r\nCEP=01310100\r\ncPais=6076\r\ncEndPost=1250-096\r\n"
    "xCidade=Lisboa\r\nxEstProvReg=Lisboa\r\nxLgr=Avenida Paulista\r\nnro=1000\r\nxCpl=Conjunto 5\r\n"
    "xBairro=Bela Vista\r\n\r\n"
    "[condominios]\r\ndVencOrig=2026-04-10T00:00:00\r\n\r\n"
    "[gCobranca001]\r\ntpCobranca=01\r\nvCobranca=350.5\r\n\r\n"
    "[gCobranca001.gDetCobranca001]\r\ntpDetCobranca=001\r\nvDetCobranca=300\r\n\r\n"
    "[gCobranca001.gDetCobranca002]\r\ntpDetCobranca=036\r\nvDetCobranca=50.5\r\n\r\n"
    "[gCobranca002]\r\ntpCobranca=99\r\nvCobranca=20\r\n\r\n"
    "[gDesconto001]\r\ntpDesconto=2\r\nvDesconto=10\r\n\r\n"
    "[documentos001]\r\ntipoChaveDFe=tcNFe\r\nxTipoChaveDFe=Nota de produto\r\n"
    "chaveDFe=35260311222333000181550010000001231000001234\r\ncMunDocFiscal=3550308\r\nnDocFiscal=123\r\n"
    "xDocFiscal=Nota municipal\r\nnDoc=R-1\r\nxDoc=Recibo\r\nCNPJ=06157250000116\r\nNIF=DE-1\r\n"
    "cNaoNIF=tnnNaoExigencia\r\nxNome=Fornecedor Ltda\r\ndtEmiDoc=2026-03-01T00:00:00\r\n"
    "dtCompDoc=2026-03-02T00:00:00\r\ntpReeRepRes=trrr99\r\nxTpReeRepRes=Outro reembolso\r\nvlrReeRepRes=120.75\r\n\r\n"
    "[documentos002]\r\ntipoChaveDFe=tcNFSe\r\nchaveDFe=35503082211222333000181000000000000326030000012347\r\n"
    "cNaoNIF=tnnNaoInformado\r\ndtEmiDoc=2026-03-03T00:00:00\r\ndtCompDoc=2026-03-03T00:00:00\r\n"
    "tpReeRepRes=trrr01\r\nvlrReeRepRes=10\r\n\r\n"
    "[gIBSCBS]\r\nCST=200\r\ncClassTrib=200001\r\ncCredPres=01\r\n\r\n"
    "[gTribRegular]\r\nCSTReg=000\r\ncClassTribReg=000001\r\n\r\n"
    "[gDif]\r\npDifUF=10\r\npDifMun=0\r\npDifCBS=5.5\r\n";

}  // namespace tarvo::nfse::teste
