#!/usr/bin/env bash
# Makes the certificates the tests need, at test time, into the folder given as first argument:
#
#   ca.pem / ca.key                      test CA (the one the stand-in server and the clients trust)
#   server.pem / server.key              server certificate for localhost and 127.0.0.1, signed by the test CA
#   server-other-host.pem / .key         signed by the test CA, but for another host name only
#   rogue-ca.pem / rogue-ca.key          a second CA nobody trusts
#   server-untrusted.pem / .key          server certificate for localhost and 127.0.0.1 signed by the rogue CA
#   client.pem / client.key              plain client certificate signed by the test CA
#   client-rogue.pem / client-rogue.key  client certificate signed by the rogue CA
#   client-icp.pem / client-icp.key      ICP-Brasil style e-CNPJ certificate: CN "name:CNPJ" and the
#                                        other-names 2.16.76.1.3.2, .3 (CNPJ) and .4 in subjectAltName
#   client-icp.pfx                       PKCS#12 of client-icp with the CA, password in pfx-password.txt
#   client-icp-legacy.pfx                the same, packed with the old RC2/3DES ciphers (as many A1 files)
#   client-icp-chain.pem                 client-icp.pem followed by ca.pem
#
# and, for the certificate tests (ICP-Brasil style holders, signed by the test CA):
#
#   ca.crt                               the test CA again, under the name those tests use
#   empresa.crt / empresa.key / .pfx     e-CNPJ 11222333000181 with the CPF, CNPJ, INSS other-names and
#                                        an e-mail; empresa16 / empresa15: the same key, 16 and 15 days
#   pessoa.crt / pessoa.key / .pfx       e-CPF 52998224725 (PKCS#12 password "s3nh@ pessoa")
#   comcnpj.crt / .pfx                   the CNPJ only in the common name ("NAME:CNPJ")
#   outra.crt / outra.key / .pfx         another company, CNPJ 06157250000116 as a UTF8 other-name
#   servidor.crt / servidor.key          server certificate for 127.0.0.1
#   semchave.pfx                         a PKCS#12 without key; legado.pfx: the old RC2/3DES ciphers
#   truncado.pfx / texto.pfx             a cut PKCS#12 and a text that is none
#   estranho.crt / estranho.key          self-signed server certificate for 127.0.0.1
#
# (PKCS#12 password "senha123" but where said.)
#
# The ICP certificate's CNPJ is 11222333000181 (valid check digits); the PKCS#12 password defaults to
# "senha-teste" and can be changed with TARVO_TEST_PFX_PASSWORD. Keys are RSA 2048.
set -euo pipefail

out=${1:?usage: make-test-certs.sh FOLDER}
mkdir -p "$out"
cd "$out"

password=${TARVO_TEST_PFX_PASSWORD:-senha-teste}
cnpj=11222333000181
days=3650

cnf=$(mktemp "${TMPDIR:-/tmp}/tarvo-certs.XXXXXX")
trap 'rm -f "$cnf"' EXIT
cat >"$cnf" <<EOF
[req]
distinguished_name = dn
prompt = no
[dn]
CN = unused

[ca_ext]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash

[server_ext]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = DNS:localhost, IP:127.0.0.1
authorityKeyIdentifier = keyid

[other_host_ext]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = DNS:other-host.example
authorityKeyIdentifier = keyid

[client_ext]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = clientAuth
authorityKeyIdentifier = keyid

[empresa]
basicConstraints = CA:FALSE
keyUsage = digitalSignature, nonRepudiation, keyEncipherment
subjectAltName = @alt_empresa
[alt_empresa]
otherName.1 = 2.16.76.1.3.4;FORMAT:ASCII,OCT:0101198052998224725
otherName.2 = 2.16.76.1.3.2;FORMAT:ASCII,OCT:FULANO DE TAL
otherName.3 = 2.16.76.1.3.3;FORMAT:ASCII,OCT:11222333000181
otherName.4 = 2.16.76.1.3.7;FORMAT:ASCII,OCT:000000000000
email.1 = fiscal@empresa.teste
[outra]
basicConstraints = CA:FALSE
subjectAltName = otherName:2.16.76.1.3.3;UTF8:06157250000116
[pessoa]
basicConstraints = CA:FALSE
subjectAltName = @alt_pessoa
[alt_pessoa]
otherName.1 = 2.16.76.1.3.1;FORMAT:ASCII,OCT:0101198052998224725
[servidor]
basicConstraints = CA:FALSE
subjectAltName = IP:127.0.0.1
extendedKeyUsage = serverAuth

[icp_ext]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, nonRepudiation, keyEncipherment
extendedKeyUsage = clientAuth, emailProtection
authorityKeyIdentifier = keyid
subjectAltName = @icp_san
[icp_san]
otherName.1 = 2.16.76.1.3.4;OCTETSTRING:010119801234567890900000000000000000000000000000000
otherName.2 = 2.16.76.1.3.2;OCTETSTRING:RESPONSAVEL DE TESTE
otherName.3 = 2.16.76.1.3.3;OCTETSTRING:$cnpj
otherName.4 = 2.16.76.1.3.7;OCTETSTRING:000000000000
email.1 = teste@empresa-teste.example
EOF

key() { openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$1" 2>/dev/null; }

# ca NAME SUBJECT
ca() {
  key "$1.key"
  openssl req -new -x509 -config "$cnf" -key "$1.key" -subj "$2" -days "$days" -sha256 \
    -extensions ca_ext -out "$1.pem"
}

# cert NAME SUBJECT ISSUER EXTENSIONS
cert() {
  key "$1.key"
  openssl req -new -config "$cnf" -key "$1.key" -subj "$2" -out "$1.csr"
  openssl x509 -req -in "$1.csr" -CA "$3.pem" -CAkey "$3.key" -set_serial "0x$(openssl rand -hex 8)" \
    -days "$days" -sha256 -extfile "$cnf" -extensions "$4" -out "$1.pem" 2>/dev/null
  rm -f "$1.csr"
}

ca ca "/C=BR/O=ICP-Brasil/OU=Teste/CN=AC TESTE TARVO RFB v5"
ca rogue-ca "/C=BR/O=Desconhecida/CN=AC Nao Confiavel"

cert server "/C=BR/O=Tarvo Testes/CN=localhost" ca server_ext
cert server-other-host "/C=BR/O=Tarvo Testes/CN=other-host.example" ca other_host_ext
cert server-untrusted "/C=BR/O=Desconhecida/CN=localhost" rogue-ca server_ext
cert client "/C=BR/O=Tarvo Testes/CN=Cliente de Teste" ca client_ext
cert client-rogue "/C=BR/O=Desconhecida/CN=Cliente Nao Confiavel" rogue-ca client_ext
cert client-icp "/C=BR/O=ICP-Brasil/OU=Certificado Digital PJ A1/OU=Tarvo Testes/CN=EMPRESA DE TESTE LTDA:$cnpj" \
  ca icp_ext

cat client-icp.pem ca.pem >client-icp-chain.pem
openssl pkcs12 -export -in client-icp.pem -inkey client-icp.key -certfile ca.pem \
  -name "EMPRESA DE TESTE LTDA" -passout "pass:$password" -out client-icp.pfx
openssl pkcs12 -export -legacy -in client-icp.pem -inkey client-icp.key -certfile ca.pem \
  -name "EMPRESA DE TESTE LTDA" -passout "pass:$password" -out client-icp-legacy.pfx
printf '%s' "$password" >pfx-password.txt

# The certificate tests' holders, with fixed serial numbers and validity the tests read.
cp ca.pem ca.crt
ssl() { openssl "$@" 2>/dev/null; }
emitir() {  # name, key, subject, extensions, days, serial
  ssl req -new -config "$cnf" -key "$2" -out "$1.csr" -subj "$3"
  ssl x509 -req -in "$1.csr" -CA ca.pem -CAkey ca.key -out "$1.crt" -days "$5" -set_serial "$6" \
    -extfile "$cnf" -extensions "$4"
  rm -f "$1.csr"
}
for k in empresa pessoa outra servidor; do key "$k.key"; done
emitir empresa empresa.key "/C=BR/O=ICP-Brasil/OU=Teste/CN=EMPRESA TESTE LTDA" empresa 365 0x0A1B2C3D
emitir empresa16 empresa.key "/C=BR/O=ICP-Brasil/CN=EMPRESA TESTE LTDA" empresa 16 0x0A1B0016
emitir empresa15 empresa.key "/C=BR/O=ICP-Brasil/CN=EMPRESA TESTE LTDA" empresa 15 0x0A1B0015
emitir pessoa pessoa.key "/C=BR/O=ICP-Brasil/CN=FULANO DE TAL" pessoa 365 0x7F000001
emitir comcnpj pessoa.key "/C=BR/O=ICP-Brasil/CN=EMPRESA COM NOME:11222333000181" pessoa 365 0x00C0FFEE
emitir outra outra.key "/C=BR/O=ICP-Brasil/CN=OUTRA EMPRESA SA" outra 365 0x0B0B0B0B
emitir servidor servidor.key "/CN=127.0.0.1" servidor 30 0x5E5E

pfx() {  # name, key, password
  ssl pkcs12 -export -in "$1.crt" -inkey "$2" -certfile ca.pem -out "$1.pfx" -passout "pass:$3"
}
pfx empresa empresa.key senha123
pfx empresa16 empresa.key senha123
pfx empresa15 empresa.key senha123
pfx pessoa pessoa.key "s3nh@ pessoa"
pfx comcnpj pessoa.key senha123
pfx outra outra.key senha123
ssl pkcs12 -export -in empresa.crt -nokeys -out semchave.pfx -passout pass:senha123
ssl pkcs12 -export -in pessoa.crt -inkey pessoa.key -out legado.pfx -passout pass:senha123 -legacy
head -c 1000 empresa.pfx >truncado.pfx
printf 'isto nao e um pkcs12\n' >texto.pfx
# A server the tests do not trust.
ssl req -x509 -newkey rsa:2048 -nodes -keyout estranho.key -out estranho.crt -days 30 \
  -subj "/CN=127.0.0.1" -addext "subjectAltName=IP:127.0.0.1"

chmod 600 ./*.key ./*.pfx pfx-password.txt
