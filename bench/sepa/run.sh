#!/usr/bin/env bash
# The SEPA file (pain.001.001.03) of a batch of 10 000 payments in EUR beside SELECT ... INTO
# OUTFILE of the same rows, as the file's transfer elements, by the mariadb client.
set -euo pipefail
cd "$(dirname "$0")/../.."
build/bin/bench_sepa "${BENCH_SEPA_PAYMENTS:-10000}"
