#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvo::nfse {
class TNFSe;
class TNotaFiscal;
class TNotasFiscais;
struct TDadosPrestador;
}  // namespace tarvo::nfse

namespace tarvo {

// The routines on one stored NFS-e, found by its RPS number and series in the configured
// environment. Each starts with ConfigurarNFSe and works through DMNFSe.

// Fetches the NFS-e from the city and stores it: FILE_XML, number, verification code and value
// (and the access key in CHNFE where the city consults by key), then history 25 "AUTORIZADA",
// or 35 "CANCELADA" with FILE_CAN when the city answers it cancelled. A city that consults by
// number is asked by the stored number, else by RPS; one that does not is asked by the stored
// key, else by the declaration's Id for the key. A row without its RPS changes nothing. Raises
// with the message when anything fails; the row stays as it was.
void ConsultaNFSe(int numeroRps, int serie);
// Prints the stored NFS-e's DANFSe (marked cancelled for a cancelled note, the provider's data
// from the configured issuer), then writes its PDF in any case.
void ImprimirNFSe(int numeroRps, int serie);
// Writes the stored NFS-e's DANFSe as PDF into the dated "pdf" folder of the archive.
void GerarPDFNFSe(int numeroRps, int serie);
// Asks the city to cancel the NFS-e: history 30, then 35 with FILE_CAN and NPROTCAN once the
// city answers it cancelled, else 31 with the city's message. Where the city cancels by event
// (the national API) the cancellation event goes for the note's key, and FILE_CAN keeps the
// event the city registered. Never raises for a failure of the request: it becomes a
// status-31 entry.
void CancelarNFSe(int numeroRps, const std::string& motivo, int serie);
// Cancelled by its situation or by a cancellation confirmation it carries.
bool NFSeCancelada(const nfse::TNFSe& nota);
// The description of a few CNAE codes a city prints in place of the service's (digits of the
// code, whole or the first 7); empty for any other.
std::string DescricaoServicoCNAE(std::string_view codigo);

// The provider's name, registrations and address as the company is configured ([Emitente]).
void PrestadorDoEmitente(nfse::TDadosPrestador& prestador);

// Consults the city by RPS (series written with five digits) and keeps the NFS-e number found
// as the current one; raises the "..: CNFSe-001 :.." message when nothing comes back.
void BuscarNumeroNFSePorRps(const std::string& numeroRps, int serie);
// The NFS-e number as the 64-bit column keeps it; raises for any text that is not one.
std::int64_t NumeroNFSeInteiro(const std::string& texto);
// The NFS-e's access key for CHNFE where the city consults notes by key; empty elsewhere.
std::string ChaveDeAcessoGuardada(const nfse::TNFSe& nota);

// The NFS-e number the consultations by RPS and by number share.
std::string& NumeroNFSeAtual();

// The city hall (its IBGE code) whose NFS-e is known only after a pause and consultations by
// RPS and then by number.
inline constexpr const char* kMunicipioSantos = "3548500";

// The notes of DMNFSe's NFS-e component, and the first of them (nullptr when there is none).
nfse::TNotasFiscais& NotasNFSe();
nfse::TNotaFiscal* PrimeiraNotaNFSe();

}  // namespace tarvo
