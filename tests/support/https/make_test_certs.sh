#!/bin/sh
# Makes the certificates for a local HTTPS test server.
#
# Usage: make_test_certs.sh <folder>
#
# Writes into <folder> (created when missing):
#   ca.pem                       test CA certificate (give it to the client as its CA file)
#   server.pem, server.key       server certificate signed by that CA, valid for
#                                127.0.0.1, ::1 and localhost
#   selfsigned.pem, selfsigned.key
#                                a self-signed certificate for the same names that no
#                                client trusts (for tests of a failed verification)
# Needs the openssl command. Exits non-zero when any step fails.
set -eu

dir=${1:?usage: make_test_certs.sh <folder>}
mkdir -p "$dir"
cd "$dir"

san="subjectAltName=IP:127.0.0.1,IP:::1,DNS:localhost"

openssl req -x509 -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
    -keyout ca.key -out ca.pem -days 2 -subj "/CN=Dorva Test CA" \
    -addext "basicConstraints=critical,CA:TRUE" \
    -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null

openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
    -keyout server.key -out server.csr -subj "/CN=localhost" 2>/dev/null
printf '%s\n%s\n%s\n' "$san" "basicConstraints=CA:FALSE" "extendedKeyUsage=serverAuth" > server.ext
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial \
    -out server.pem -days 2 -extfile server.ext 2>/dev/null

openssl req -x509 -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
    -keyout selfsigned.key -out selfsigned.pem -days 2 -subj "/CN=localhost" \
    -addext "$san" 2>/dev/null

rm -f server.csr server.ext ca.srl
