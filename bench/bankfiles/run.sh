#!/usr/bin/env bash
# The bank files of a batch of 10 000 payments ("abo.txt", "cfd.txt" and the bank's copy) beside
# SELECT ... INTO OUTFILE of the same rows by the mariadb client.
set -euo pipefail
cd "$(dirname "$0")/../.."
build/bin/bench_bankfiles "${BENCH_BANK_PAYMENTS:-10000}"
