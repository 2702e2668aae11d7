#pragma once

#include <array>
#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeConversao.h"

namespace tarvo {

class TIniFile;

// The global configuration records, filled from Tarvo.ini by CarregarConfiguracao and read
// everywhere. One instance of each, named like the type without its T.

struct TSistema {
  std::string Nome;
  std::string Versao;
  std::string Release;
  std::string Data;
};

struct TEmitente {
  std::string xNome, xFant, IE, IEST, IM, CNAE, CNPJCPF, xLgr, nro, xCpl, xBairro, cMun, xMun, UF, CEP,
      fone, HomologacaoEntrada, ProducaoEntrada, HomologacaoRetorno, ProducaoRetorno;
};

// The record of the current sending account (the e-mail component is another thing).
struct TEmail {
  std::string EmailExibicao, Host, Port, User, Pass;
  bool SSL = false, EnviarDanfe = false, AnexoProcNfe = false, EnviarCCePDF = false, EnviarCCeAut = false;
  std::string EmailHomolog, EmailRecepcao, AssuntoCCe, TextoCCe;
  bool ConfirEmail = false;
  int TSL = 0, SSLVersao = 0;
  bool DistribuirXMLFila = false;
  // Kept from [Email] through the account rotation: explicitly no TLS (never the default), the
  // trusted authorities of the servers' certificates (empty: the system's), and how many times
  // a distribution request that keeps failing is tried before it is set aside.
  bool SemTLS = false;
  std::string ArquivoCA;
  int TentativasDistribuicao = 3;
};

struct TWebService {
  std::string UF;
  int Ambiente = 0;  // 1 production, 2 homologation
  // Once only synchronous authorisation is received: how many notes go at once, each in its
  // own request ([WebService] RequisicoesSimultaneas, bounded by the authority's maximum).
  int RequisicoesSimultaneas = 4;
};

// The most requests at once the program sends to an authority (by its state abbreviation):
// [MaximoRequisicoesSimultaneas] with a key per state and Demais for the states not named; no
// authority publishes its limit, so the defaults are the few connections a client keeps open.
int MaximoRequisicoesSimultaneas(const TIniFile& ini, const std::string& uf);

struct TGeral {
  std::string PathAplicativo;
  int AccountLog = 1, BackupGeral = 0, MontarLote = 0, DiasVer = 0;
  // The activity log's folder ([Geral] PastaLog; empty: the temporary folder's Tarvo_Log) and
  // how many days of files it keeps ([Geral] DiasLog; 0 keeps them all).
  std::string PastaLog;
  int DiasLog = 30;
  // [Geral] Demonstracao: the configuration ./run --demonstracao makes, against a stand-in
  // authority on this machine; the windows say so in their titles and status line.
  bool Demonstracao = false;
  std::string DtVenctoCert, NumCert, CSC, IdTokenCSC;
  int DANFE = 0, FormaEmissao = 0;
  std::string MotivoContingencia;
  TDateTime dhCont = 0;
  std::string ImportPath;
  int DiasPendente = 0, Tempo = 0;
  std::string PathEntradaXML, HrVerao;
  bool Envio_por_usuario = false;
  int TIPO_DANFE = 0;
  bool INIBE_DUPL_IMPR = false;
  int Canhoto = 0, CanhotoResumo = 0;
  std::string ColorMenu, PathBoletos;
};

struct TCompacta {
  int IdxPrograma = 0;
  std::string PathPrograma, EmailContador;
};

struct TParametros_NFS {
  bool Habilitado = false;
  int IBGECidade = 0;
  std::string PathSchemaXML, PathEntrada, NFS_PathNFSe, PathXML, PathPDF;
};

struct TServico {
  std::string Prefixo, Pasta_Erros, ServiceBanco, DataBase, Senha;
  int Timer = 0;
  bool Trace = false;
};

// The eight switches of [ExecutaAoEnviar], in the order of the file.
struct TExecutaAoEnviar {
  bool LoadCanDir = false, LoadCCeDir = false, LoadDSTDir = false, LoadXMLEntrada = false,
       LoadXMLCCeEntrada = false, LoadNFeXMLEvento = false, RevisaSTATUS = false, GuardaDocumento = false;
};

// What the loader gives the issuing NF-e component and what the main window reads back of it.
struct TConfiguracaoNFe {
  std::string UF;
  int UFCodigo = 0;
  TZUReTipoEmissao FormaEmissao = TZUReTipoEmissao::teNormal;
  TZUReTipoAmbiente Ambiente = TZUReTipoAmbiente::taHomologacao;
  TZUReTipoImpressao TipoDANFE = TZUReTipoImpressao::tiRetrato;
};

extern TSistema Sistema;
extern TEmitente Emitente;
extern TEmail Email;
extern TWebService WebService;
extern TGeral Geral;
extern TCompacta Compacta;
extern TParametros_NFS Parametros_NFS;
extern TServico Servico;
extern TExecutaAoEnviar ExecutaAoEnviar;
extern int IndiceImpressoraDANFE;
// The printer [Impressora] DefaultDANFE names, installed or not; empty: none was asked for.
extern std::string ImpressoraDANFE;

// The program's folder, with a trailing "/": where Tarvo.ini, the key file of the secrets and
// the templates live. Tests point it elsewhere.
std::string PastaPrograma();
void DefinirPastaPrograma(const std::string& pasta);
std::string ArquivoIni();  // PastaPrograma() + "Tarvo.ini"

// A reading of the machine's clock (Now(), the database server's clock on this machine) taken to
// the clock of the configured state ([WebService] UF), in which the documents and the
// authority's answers give their times: a note's history keeps one clock whichever zone the
// machine stands in.
TDateTime NoRelogioDoEstado(TDateTime relogioDaMaquina);
// Now, on the configured state's clock.
TDateTime AgoraNoEstado();

// A folder or file written Windows-style in the settings, as a Linux path: "\" becomes "/".
std::string CaminhoLocal(const std::string& caminho);
// The folder that holds the schema packages ([Geral] PathSchemas, the packages below it as
// nfe/<package>, cte/<package>, ...). Settings of earlier versions named one package folder per
// family ("PathSchemasNFe", "PathSchemasCTe"): without PathSchemas, the family's old key is
// taken, and the calendar's package of each date is found beside the folder it names.
std::string PastaDosSchemas(const std::string& pathSchemas, const std::string& pathSchemasAntigo);
// With a trailing "/" when not empty.
std::string IncluirBarra(const std::string& pasta);

// Loads Tarvo.ini into the records (a missing file reads as all defaults) and sets the
// component's state, form of emission and DANFE layout. Raises the GetFormaEmissao error for
// a virtual-contingency form with a state outside both lists.
void CarregarConfiguracao(TConfiguracaoNFe& componente);

// One key of Tarvo.ini; when the file is missing, the "ARQUIVO INI não Encontrado!" box and an
// empty result.
std::string LerValorIni(const std::string& secao, const std::string& chave);

// The old reversible scrambling of [Geral] SenhaBD; its own inverse. Characters outside its
// alphabets are dropped.
std::string TrocaCaracteres(const std::string& texto);

// The database password of [Geral] SenhaBD: blank → the default, "plumbvane"; protected →
// opened; anything else → unscrambled the old way (stored protected at the next save).
std::string SenhaBancoDeDados(const TIniFile& ini);
// Writes a password into [Geral] SenhaBD in the protected form.
void GravarSenhaBancoDeDados(TIniFile& ini, const std::string& senha);
// The database user ([CONEXAO_BANCO] Usuario, default "SYSDBA").
std::string UsuarioBancoDeDados(const TIniFile& ini);

// A secret key of the file: protected values are opened, clear ones taken as they stand. A
// value protected before it was bound to its key (the oldest form, or one bound to no name)
// still opens here; one bound to another key does not.
std::string LerSegredoIni(const TIniFile& ini, const std::string& secao, const std::string& chave);
// True when the key holds nothing or a value protected bound to that key: false for a clear or
// unbound value, which the next save writes again bound.
bool SegredoIniVinculado(const TIniFile& ini, const std::string& secao, const std::string& chave);
// Writes a secret key in the protected form.
void GravarSegredoIni(TIniFile& ini, const std::string& secao, const std::string& chave, const std::string& valor);

// The DANFE layout of [Geral] DANFE_TIPO: the loader's rule (2 simplified, 0 portrait, any other
// value landscape).
TZUReTipoImpressao TipoDANFEDoLayout(int tipoDanfe);
// True for the values the settings and printing name (0, 1, 2, 5, 7).
bool LayoutDANFEConhecido(int tipoDanfe);

}  // namespace tarvo
