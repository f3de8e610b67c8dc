-- Indexes of the overview's sums: revenue per payer over the orders of a period, and what is
-- left to pay of the issued invoices by due date. Each holds every column its sum reads.
ALTER TABLE obj
  ADD KEY IF NOT EXISTS ROK_PLATCE (ROK, DATUM, P_id, PC, MENAP, KURZP);
ALTER TABLE fakt
  ADD KEY IF NOT EXISTS SPLATNOST_SALDO (SPLATNOST, UHRADA, ZAOK, MENA, KURZ);
