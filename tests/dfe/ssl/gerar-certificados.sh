#!/usr/bin/env bash
# Makes the certificates of the certificate tests in the folder given: a test CA, ICP-style
# holder certificates (the CNPJ and CPF other-names of the subject alternative name), PKCS#12
# files, broken ones, and a server certificate for 127.0.0.1.
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"
[ -f pronto ] && exit 0

ssl() { openssl "$@" 2>/dev/null; }

cat > ext.cnf <<'CNF'
[ca]
basicConstraints=critical,CA:TRUE
keyUsage=critical,keyCertSign,cRLSign
subjectKeyIdentifier=hash
[empresa]
basicConstraints=CA:FALSE
keyUsage=digitalSignature,nonRepudiation,keyEncipherment
subjectAltName=@alt_empresa
[alt_empresa]
otherName.1 = 2.16.76.1.3.4;FORMAT:ASCII,OCT:0101198052998224725
otherName.2 = 2.16.76.1.3.2;FORMAT:ASCII,OCT:FULANO DE TAL
otherName.3 = 2.16.76.1.3.3;FORMAT:ASCII,OCT:11222333000181
otherName.4 = 2.16.76.1.3.7;FORMAT:ASCII,OCT:000000000000
email.1 = fiscal@empresa.teste
[outra]
basicConstraints=CA:FALSE
subjectAltName=otherName:2.16.76.1.3.3;UTF8:06157250000116
[pessoa]
basicConstraints=CA:FALSE
subjectAltName=@alt_pessoa
[alt_pessoa]
otherName.1 = 2.16.76.1.3.1;FORMAT:ASCII,OCT:0101198052998224725
[servidor]
basicConstraints=CA:FALSE
subjectAltName=IP:127.0.0.1
extendedKeyUsage=serverAuth
CNF

ssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out ca.key
ssl req -x509 -new -key ca.key -out ca.crt -days 3650 -set_serial 1 \
  -subj "/C=BR/O=ICP-Brasil/OU=Teste/CN=AC TESTE TARVO RFB v5" -config ext.cnf -extensions ca

emitir() {  # name, key, subject, extensions, days, serial
  ssl req -new -key "$2" -out "$1.csr" -subj "$3"
  ssl x509 -req -in "$1.csr" -CA ca.crt -CAkey ca.key -out "$1.crt" -days "$5" -set_serial "$6" \
    -extfile ext.cnf -extensions "$4"
}

for k in empresa pessoa outra servidor; do ssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out $k.key; done

emitir empresa empresa.key "/C=BR/O=ICP-Brasil/OU=Teste/CN=EMPRESA TESTE LTDA" empresa 365 0x0A1B2C3D
emitir empresa16 empresa.key "/C=BR/O=ICP-Brasil/CN=EMPRESA TESTE LTDA" empresa 16 0x0A1B0016
emitir empresa15 empresa.key "/C=BR/O=ICP-Brasil/CN=EMPRESA TESTE LTDA" empresa 15 0x0A1B0015
emitir pessoa pessoa.key "/C=BR/O=ICP-Brasil/CN=FULANO DE TAL" pessoa 365 0x7F000001
emitir comcnpj pessoa.key "/C=BR/O=ICP-Brasil/CN=EMPRESA COM NOME:11222333000181" pessoa 365 0x00C0FFEE
emitir outra outra.key "/C=BR/O=ICP-Brasil/CN=OUTRA EMPRESA SA" outra 365 0x0B0B0B0B
emitir servidor servidor.key "/CN=127.0.0.1" servidor 30 0x5E5E

pfx() {  # name, key, password
  ssl pkcs12 -export -in "$1.crt" -inkey "$2" -certfile ca.crt -out "$1.pfx" -passout "pass:$3"
}
pfx empresa empresa.key senha123
pfx empresa16 empresa.key senha123
pfx empresa15 empresa.key senha123
pfx pessoa pessoa.key "s3nh@ pessoa"
pfx comcnpj pessoa.key senha123
pfx outra outra.key senha123
ssl pkcs12 -export -in empresa.crt -nokeys -out semchave.pfx -passout pass:senha123
# The old ciphers of many A1 files (RC2 for the certificates, 3DES for the key).
ssl pkcs12 -export -in pessoa.crt -inkey pessoa.key -out legado.pfx -passout pass:senha123 \
  -legacy
head -c 1000 empresa.pfx > truncado.pfx
printf 'isto nao e um pkcs12\n' > texto.pfx

# A server the tests do not trust.
ssl req -x509 -newkey rsa:2048 -nodes -keyout estranho.key -out estranho.crt -days 30 \
  -subj "/CN=127.0.0.1" -addext "subjectAltName=IP:127.0.0.1"
touch pronto
