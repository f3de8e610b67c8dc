-- Server-side rules of the forwarding database: order claims, document numbering and the paid
-- totals of invoices. Load after schema.sql:  mariadb <database> < routines.sql
--
-- Everything here works with row locks and unique keys only (no GET_LOCK, no LOCK TABLES), so
-- the same file serves one server and a Galera cluster.
--
-- What counts as paid
-- -------------------
-- Issued invoice (fakt):
--   A payment in saldo_b belongs to the invoice when its VS, left-padded with "0" to ten
--   characters, equals the invoice number CFAKT padded the same way (230100223 and 0230100223
--   both belong to invoice 230100223).
--   UHRADA   = the sum of D of those payments (refunds are negative), 0 when there is none;
--   DATUMUHR = the latest DATUM of those payments, NULL when there is none.
--   The invoice is paid in full when ZAOK = UHRADA.
-- Received invoice (pri_fakt), all rows with the order key CISLOC:
--   PRIKAZANO = the sum of CASTKA of the payment-order items (saldo_prikaz) with PORCIS = CISLOC
--               and no DATUMUHR (ordered, not yet paid);
--   UHRADA    = the sum of CASTKA of those items that have a DATUMUHR (paid by the bank)
--               + the sum of CASTKAMD of the supplier payments (saldo_b_dod) with
--               PORCIS = CISLOC, except a supplier payment that repeats a paid item
--               (same PORCIS, VS, amount and date), which is the same money booked twice;
--   DATUMUHR  = the latest date among the counted payments, NULL when there is none.
--   The invoice is paid in full when NCSD = UHRADA; an ordered amount is not paid.
--
-- The triggers below keep the totals after every insert, update and delete of a payment, and an
-- invoice row inserted takes them afresh from the payments (invoices are rewritten by delete +
-- insert from working tables, so a stale copy never survives).
-- Every locking statement names its index (FORCE INDEX): on a small table the optimizer would
-- otherwise scan, and lock, the whole table.
-- Lock order: a payment trigger first locks the invoice rows (BEFORE), then writes the invoice
-- (AFTER; an insert of an issued invoice's payment does both in its BEFORE trigger), so
-- concurrent payments for one invoice queue on the invoice row instead of missing each other.
-- Issued invoices move their totals by the payment written and read other payments only when
-- their latest one goes (see below), so booking and deleting payments of one invoice at once
-- never deadlock. Received invoices sum their payments with a locking read (the rule of
-- repeated payments needs them); a delete there that meets an insert may lose as a deadlock and
-- is run again by its caller.
-- Bulk loads (demo data) may set @uhrady_odlozit = 1 in their session: the triggers then leave
-- the totals alone, and CALL prepocti_uhrady() afterwards computes all of them in a few set-based
-- statements (it also serves to repair totals). Other sessions are not affected. The statement
-- import does the same for its payments of issued invoices: in the same transaction it first
-- moves the matched invoices' totals in one UPDATE (which locks them, in key order), then
-- inserts the payments with the triggers' totals switched off.
-- A statement that writes payments must not read fakt / pri_fakt itself (INSERT INTO saldo_b
-- ... SELECT ... FROM fakt): the server refuses a trigger that updates a table the statement
-- reads.

SET NAMES utf8mb4;

DELIMITER ;;

-- ---------------------------------------------------------------------------------------------
-- Claims on orders
-- ---------------------------------------------------------------------------------------------

-- obj_zamkni claims all orders of an invoice, obj_zamknio the orders a payer's invoice is made of,
-- for workstation a_pc. Results:
--   @cisloOBJ  '' when none of the orders is held by another workstation (all of them now carry
--              a_pc), else the key CISLOC of such an order, nothing claimed;
--   @PC2       the code of that other workstation, '' otherwise;
--   @pocetOBJ  the number of orders concerned.
-- A claim is decided and committed inside the call, in a transaction of its own: it must not be
-- called inside an open transaction (refused, error 45000). It never waits for row locks: when a
-- concerned order is locked by a transaction still running (another workstation claiming or
-- writing it at this moment), the call claims nothing and fails at once with error 1213, like a
-- deadlock or a lost cluster certification, and the caller runs it again (retryOnConflict). So no
-- claim is ever committed after its caller has gone away while waiting, and two workstations
-- claiming the same orders at one moment get one all, the other the first one's code.
-- The session's innodb_lock_wait_timeout is never changed: each locking statement carries its
-- own (SET STATEMENT ... FOR), which the server restores after the statement whatever happens.
-- One failure no handler sees: a lock wait that runs out while a row is being written (not
-- while rows are read and locked) is a fatal error to the server, which skips every handler
-- and leaves the call with error 1205 inside its open transaction. The claim's UPDATE meets it
-- when the entry of the new code in index pcpracuje falls into a gap that another transaction
-- holds locked, such as the gap a running release (UPDATE obj SET pcpracuje = '' WHERE
-- pcpracuje = 'R3') locks next to the code it releases, also when that code is on another
-- payer's orders; the orders of the claim's own payer are all free then, so the locking read
-- passes and the wait comes only at the write. The caller must therefore roll back after any
-- error of the call (the programs do: orders/Claims.cpp), and takes 1205 as it takes 1213.

-- The claim itself, for both: with a_faktura the orders of invoice a_cfakt, else the orders of
-- payer a_id in payer currency a_mena that can be invoiced (not invoiced, selling price not
-- itemised per unloading place). a_nazev names the caller in the refusal.
DROP PROCEDURE IF EXISTS obj_zamkni_doklady;;
CREATE PROCEDURE obj_zamkni_doklady(
    IN a_nazev VARCHAR(20) CHARACTER SET utf8mb4,
    IN a_faktura BOOLEAN,
    IN a_cfakt VARCHAR(10) CHARACTER SET cp1250 COLLATE cp1250_czech_cs,
    IN a_mena VARCHAR(3) CHARACTER SET cp1250 COLLATE cp1250_czech_cs,
    IN a_id INT,
    IN a_pc VARCHAR(8) CHARACTER SET cp1250 COLLATE cp1250_czech_cs)
    MODIFIES SQL DATA
BEGIN
  DECLARE v_mimo VARCHAR(100) CHARACTER SET utf8mb4
    DEFAULT CONCAT(a_nazev, ': zámek dokladů se bere mimo otevřenou transakci.');
  IF @@in_transaction THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = v_mimo;
  END IF;
  BEGIN
    DECLARE v_pocet INT DEFAULT 0;
    DECLARE v_cisloc CHAR(9) CHARACTER SET cp1250 COLLATE cp1250_czech_cs DEFAULT NULL;
    DECLARE v_pc VARCHAR(8) CHARACTER SET cp1250 COLLATE cp1250_czech_cs DEFAULT '';
    DECLARE EXIT HANDLER FOR 1205
    BEGIN
      ROLLBACK;
      SIGNAL SQLSTATE '40001' SET MYSQL_ERRNO = 1213, MESSAGE_TEXT = 'Doklady právě zamyká jiné PC.';
    END;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
      ROLLBACK;
      RESIGNAL;
    END;

    SET @cisloOBJ = '', @PC2 = '', @pocetOBJ = 0;
    -- No waiting for row locks (NOWAIT is not allowed in routines).
    START TRANSACTION;
    IF a_faktura THEN
      SET STATEMENT innodb_lock_wait_timeout = 0 FOR
      SELECT COUNT(*), MIN(IF(pcpracuje <> '' AND pcpracuje <> a_pc, CISLOC, NULL))
        INTO v_pocet, v_cisloc
        FROM obj FORCE INDEX (CISLOFAKT) WHERE CISLOFAKT = a_cfakt
        FOR UPDATE;
    ELSE
      SET STATEMENT innodb_lock_wait_timeout = 0 FOR
      SELECT COUNT(*), MIN(IF(pcpracuje <> '' AND pcpracuje <> a_pc, CISLOC, NULL))
        INTO v_pocet, v_cisloc
        FROM obj FORCE INDEX (P_id)
       WHERE P_id = a_id AND MENAP = a_mena AND CISLOFAKT = '' AND P_PCR <> 'A'
        FOR UPDATE;
    END IF;

    IF v_cisloc IS NOT NULL THEN
      SELECT pcpracuje INTO v_pc FROM obj FORCE INDEX (CISLOC) WHERE CISLOC = v_cisloc;
    ELSEIF a_faktura THEN
      SET STATEMENT innodb_lock_wait_timeout = 0 FOR
      UPDATE obj FORCE INDEX (CISLOFAKT) SET pcpracuje = a_pc
       WHERE CISLOFAKT = a_cfakt AND pcpracuje <> a_pc;
    ELSE
      SET STATEMENT innodb_lock_wait_timeout = 0 FOR
      UPDATE obj FORCE INDEX (P_id) SET pcpracuje = a_pc
       WHERE P_id = a_id AND MENAP = a_mena AND CISLOFAKT = '' AND P_PCR <> 'A'
         AND pcpracuje <> a_pc;
    END IF;
    COMMIT;
    SET @cisloOBJ = IFNULL(v_cisloc, ''), @PC2 = v_pc, @pocetOBJ = v_pocet;
  END;
END;;

DROP PROCEDURE IF EXISTS obj_zamkni;;
CREATE PROCEDURE obj_zamkni(
    IN a_cfakt VARCHAR(10) CHARACTER SET cp1250 COLLATE cp1250_czech_cs,
    IN a_pc VARCHAR(8) CHARACTER SET cp1250 COLLATE cp1250_czech_cs)
    MODIFIES SQL DATA
  CALL obj_zamkni_doklady('obj_zamkni', TRUE, a_cfakt, NULL, NULL, a_pc);;

DROP PROCEDURE IF EXISTS obj_zamknio;;
CREATE PROCEDURE obj_zamknio(
    IN a_mena VARCHAR(3) CHARACTER SET cp1250 COLLATE cp1250_czech_cs,
    IN a_id INT,
    IN a_pc VARCHAR(8) CHARACTER SET cp1250 COLLATE cp1250_czech_cs)
    MODIFIES SQL DATA
  CALL obj_zamkni_doklady('obj_zamknio', FALSE, NULL, a_mena, a_id, a_pc);;

-- ---------------------------------------------------------------------------------------------
-- Document numbering
-- ---------------------------------------------------------------------------------------------
-- INSERT INTO cisdokl (ROK, TYPD, CISLO0, CISLOPC) takes the next number of the series
-- (ROK, TYPD), stores it in CISLO and leaves it in @CisDo.
-- A new series starts at CISLO0 ("OBJ": 1; "FA": the two-digit year and 0100001), or after the
-- highest number already present for that year (orders: CISOBJ of obj; invoices: CFAKT of fakt
-- within the series 'yy01nnnnn'; both: earlier rows of cisdokl), whichever is higher. After that
-- every insert takes the last number + 1 from cisdokl_rada.
-- Payment-order batches are the series ROK 0, TYPD 'PRIK'; the caller passes the highest
-- PRIKAZCISLO of saldo_prikaz + 1 as CISLO0, so the series starts after the batches stored before.
-- Concurrency: every allocation runs under the row lock of its own series' row in cisdokl_rada,
-- held until the inserting transaction ends: allocations of one series queue one after the
-- other (also the first two of a new series), a number held in an open transaction never makes
-- another series wait. The unique key (ROK, TYPD, CISLO) of cisdokl refuses any number twice.

DROP TRIGGER IF EXISTS cisdokl_cislo;;
CREATE TRIGGER cisdokl_cislo BEFORE INSERT ON cisdokl FOR EACH ROW
BEGIN
  DECLARE v_cislo INT DEFAULT NULL;
  DECLARE v_max INT DEFAULT NULL;
  DECLARE v_od VARCHAR(10) CHARACTER SET cp1250 COLLATE cp1250_czech_cs;
  DECLARE v_do VARCHAR(10) CHARACTER SET cp1250 COLLATE cp1250_czech_cs;
  DECLARE v_strop INT DEFAULT NULL;
  DECLARE v_zacatek INT DEFAULT GREATEST(IFNULL(NEW.CISLO0, 1), 1);

  IF NEW.TYPD = 'FA' THEN
    SET v_strop = v_zacatek - MOD(v_zacatek, 100000) + 99999;
  ELSEIF NEW.TYPD = 'OBJ' THEN
    SET v_strop = 99999;
  END IF;

  -- The series row is the lock. Taking it by INSERT ... ON DUPLICATE KEY UPDATE locks it
  -- exclusively at once whether it exists or is made now (a new series starts with POSLEDNI 0),
  -- and locks no gap of the primary key. Reads inside a trigger of an INSERT are shared-locking
  -- reads, so nothing of the series is read before the lock is held (two shared locks would
  -- deadlock on the upgrade).
  INSERT INTO cisdokl_rada (ROK, TYPD, POSLEDNI) VALUES (NEW.ROK, NEW.TYPD, 0)
    ON DUPLICATE KEY UPDATE POSLEDNI = POSLEDNI;
  SELECT POSLEDNI INTO v_cislo FROM cisdokl_rada WHERE ROK = NEW.ROK AND TYPD = NEW.TYPD FOR UPDATE;

  IF v_cislo > 0 THEN
    SET v_cislo = v_cislo + 1;
  ELSE
    SET v_cislo = v_zacatek;
    SELECT MAX(CISLO) INTO v_max FROM cisdokl FORCE INDEX (rada_cislo)
     WHERE ROK = NEW.ROK AND TYPD = NEW.TYPD;
    IF v_max IS NOT NULL AND v_max >= v_cislo THEN SET v_cislo = v_max + 1; END IF;
    IF NEW.TYPD = 'OBJ' THEN
      SELECT MAX(CISOBJ) INTO v_max FROM obj FORCE INDEX (ROK_CISOBJ) WHERE ROK = NEW.ROK;
      IF v_max IS NOT NULL AND v_max >= v_cislo THEN SET v_cislo = v_max + 1; END IF;
    ELSEIF NEW.TYPD = 'FA' THEN
      SET v_od = CAST(v_zacatek - MOD(v_zacatek, 100000) AS CHAR);
      SET v_do = CAST(v_strop AS CHAR);
      SELECT MAX(CAST(CFAKT AS UNSIGNED)) INTO v_max FROM fakt FORCE INDEX (CFAKT)
       WHERE CFAKT BETWEEN v_od AND v_do AND LENGTH(CFAKT) = LENGTH(v_do);
      IF v_max IS NOT NULL AND v_max >= v_cislo THEN SET v_cislo = v_max + 1; END IF;
    END IF;
  END IF;
  UPDATE cisdokl_rada SET POSLEDNI = v_cislo WHERE ROK = NEW.ROK AND TYPD = NEW.TYPD;

  IF v_strop IS NOT NULL AND v_cislo > v_strop THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Číselná řada dokladů je vyčerpána.';
  END IF;

  SET NEW.CISLO = v_cislo;
  SET @CisDo = v_cislo;
END;;

-- ---------------------------------------------------------------------------------------------
-- Paid totals of issued invoices (fakt) from saldo_b
-- ---------------------------------------------------------------------------------------------
-- A variable symbol k (already padded to ten characters) matches the texts whose padded form is
-- k; those are suffixes of k, so the lookups name the ten suffixes (index range reads on VS /
-- CFAKT) and keep the ones that pad back to k.

DROP PROCEDURE IF EXISTS fakt_platby;;
CREATE PROCEDURE fakt_platby(
    IN a_cfakt VARCHAR(10) CHARACTER SET cp1250 COLLATE cp1250_czech_cs,
    OUT a_uhrada DECIMAL(15,2), OUT a_datum DATE)
    READS SQL DATA
BEGIN
  DECLARE k VARCHAR(10) CHARACTER SET cp1250 COLLATE cp1250_czech_cs DEFAULT LPAD(a_cfakt, 10, '0');
  SELECT IFNULL(SUM(D), 0), MAX(DATUM) INTO a_uhrada, a_datum
    FROM saldo_b FORCE INDEX (VS)
   WHERE VS IN (SUBSTRING(k, 1), SUBSTRING(k, 2), SUBSTRING(k, 3), SUBSTRING(k, 4),
                SUBSTRING(k, 5), SUBSTRING(k, 6), SUBSTRING(k, 7), SUBSTRING(k, 8),
                SUBSTRING(k, 9), SUBSTRING(k, 10))
     AND LPAD(VS, 10, '0') = k
    LOCK IN SHARE MODE;
END;;

DROP PROCEDURE IF EXISTS fakt_zamkni_vs;;
CREATE PROCEDURE fakt_zamkni_vs(IN a_vs VARCHAR(10) CHARACTER SET cp1250 COLLATE cp1250_czech_cs)
    READS SQL DATA
BEGIN
  DECLARE k VARCHAR(10) CHARACTER SET cp1250 COLLATE cp1250_czech_cs DEFAULT LPAD(a_vs, 10, '0');
  DECLARE n INT;
  IF IFNULL(@uhrady_odlozit, 0) = 0 THEN
    SELECT COUNT(*) INTO n
      FROM fakt FORCE INDEX (CFAKT)
     WHERE CFAKT IN (SUBSTRING(k, 1), SUBSTRING(k, 2), SUBSTRING(k, 3), SUBSTRING(k, 4),
                     SUBSTRING(k, 5), SUBSTRING(k, 6), SUBSTRING(k, 7), SUBSTRING(k, 8),
                     SUBSTRING(k, 9), SUBSTRING(k, 10))
       AND LPAD(CFAKT, 10, '0') = k
      FOR UPDATE;
  END IF;
END;;

-- Lock order of every payment write: the invoice row first, then payments. An insert locks the
-- invoice before its payment row exists (BEFORE INSERT); a delete or an update has locked its own
-- payment row when its triggers run, so its triggers lock the invoice and then never wait for
-- another payment row that an insert holds: the totals move by the amount of the row written
-- (UHRADA + D, UHRADA - D), and only when the latest payment goes is DATUMUHR read back from
-- the remaining payments, by which time no insert of that invoice can be under way (an insert
-- holds the invoice from before its row exists until it ends).

-- Adds a payment of a_d on a_datum to the invoice of a_vs.
DROP PROCEDURE IF EXISTS fakt_pricti_vs;;
CREATE PROCEDURE fakt_pricti_vs(IN a_vs VARCHAR(10) CHARACTER SET cp1250 COLLATE cp1250_czech_cs,
                                IN a_d DECIMAL(15,2), IN a_datum DATE)
    MODIFIES SQL DATA
BEGIN
  DECLARE k VARCHAR(10) CHARACTER SET cp1250 COLLATE cp1250_czech_cs DEFAULT LPAD(a_vs, 10, '0');
  IF IFNULL(@uhrady_odlozit, 0) = 0 THEN
    UPDATE fakt FORCE INDEX (CFAKT)
       SET UHRADA = UHRADA + a_d,
           DATUMUHR = IF(DATUMUHR IS NULL OR a_datum > DATUMUHR, a_datum, DATUMUHR)
     WHERE CFAKT IN (SUBSTRING(k, 1), SUBSTRING(k, 2), SUBSTRING(k, 3), SUBSTRING(k, 4),
                     SUBSTRING(k, 5), SUBSTRING(k, 6), SUBSTRING(k, 7), SUBSTRING(k, 8),
                     SUBSTRING(k, 9), SUBSTRING(k, 10))
       AND LPAD(CFAKT, 10, '0') = k;
  END IF;
END;;

-- Takes a payment of a_d on a_datum off the invoice of a_vs (the payment row is gone or has
-- moved already).
DROP PROCEDURE IF EXISTS fakt_odecti_vs;;
CREATE PROCEDURE fakt_odecti_vs(IN a_vs VARCHAR(10) CHARACTER SET cp1250 COLLATE cp1250_czech_cs,
                                IN a_d DECIMAL(15,2), IN a_datum DATE)
    MODIFIES SQL DATA
BEGIN
  DECLARE k VARCHAR(10) CHARACTER SET cp1250 COLLATE cp1250_czech_cs DEFAULT LPAD(a_vs, 10, '0');
  DECLARE v_uhrada DECIMAL(15,2);
  DECLARE v_datum DATE;
  DECLARE v_posledni DATE DEFAULT NULL;
  IF IFNULL(@uhrady_odlozit, 0) = 0 THEN
    SELECT MAX(DATUMUHR) INTO v_posledni FROM fakt FORCE INDEX (CFAKT)
     WHERE CFAKT IN (SUBSTRING(k, 1), SUBSTRING(k, 2), SUBSTRING(k, 3), SUBSTRING(k, 4),
                     SUBSTRING(k, 5), SUBSTRING(k, 6), SUBSTRING(k, 7), SUBSTRING(k, 8),
                     SUBSTRING(k, 9), SUBSTRING(k, 10))
       AND LPAD(CFAKT, 10, '0') = k
       FOR UPDATE;
    IF v_posledni IS NOT NULL AND a_datum >= v_posledni THEN
      CALL fakt_platby(k, v_uhrada, v_datum);
    ELSE
      SET v_datum = v_posledni;
    END IF;
    UPDATE fakt FORCE INDEX (CFAKT) SET UHRADA = UHRADA - a_d, DATUMUHR = v_datum
     WHERE CFAKT IN (SUBSTRING(k, 1), SUBSTRING(k, 2), SUBSTRING(k, 3), SUBSTRING(k, 4),
                     SUBSTRING(k, 5), SUBSTRING(k, 6), SUBSTRING(k, 7), SUBSTRING(k, 8),
                     SUBSTRING(k, 9), SUBSTRING(k, 10))
       AND LPAD(CFAKT, 10, '0') = k;
  END IF;
END;;

DROP PROCEDURE IF EXISTS fakt_prepocti_vs;;

-- An insert moves the total from its BEFORE trigger alone: the UPDATE of fakt locks the invoice
-- before the payment row exists and adds the payment in the same step (one trigger a row, which
-- counts when thousands of payments are booked at once); should the row then not be written, the
-- statement is undone with its trigger. A payment therefore must not be counted for a row that
-- an insert leaves out without an error: an insert naming the Id of a payment already there
-- (INSERT IGNORE, REPLACE, ON DUPLICATE KEY UPDATE) is refused.
DROP TRIGGER IF EXISTS saldo_b_bi;;
CREATE TRIGGER saldo_b_bi BEFORE INSERT ON saldo_b FOR EACH ROW
  IF IFNULL(@uhrady_odlozit, 0) = 0 THEN
    IF NEW.Id <> 0 AND EXISTS (SELECT 1 FROM saldo_b WHERE Id = NEW.Id) THEN
      SIGNAL SQLSTATE '23000' SET MYSQL_ERRNO = 1062, MESSAGE_TEXT = 'platba s tímto Id již existuje';
    END IF;
    CALL fakt_pricti_vs(NEW.VS, NEW.D, NEW.DATUM);
  END IF;;

DROP TRIGGER IF EXISTS saldo_b_ai;;

-- Two invoices are locked in the order of their padded numbers.
DROP TRIGGER IF EXISTS saldo_b_bu;;
CREATE TRIGGER saldo_b_bu BEFORE UPDATE ON saldo_b FOR EACH ROW
BEGIN
  IF LPAD(NEW.VS, 10, '0') < LPAD(OLD.VS, 10, '0') THEN
    CALL fakt_zamkni_vs(NEW.VS);
    CALL fakt_zamkni_vs(OLD.VS);
  ELSE
    CALL fakt_zamkni_vs(OLD.VS);
    IF LPAD(NEW.VS, 10, '0') <> LPAD(OLD.VS, 10, '0') THEN
      CALL fakt_zamkni_vs(NEW.VS);
    END IF;
  END IF;
END;;

DROP TRIGGER IF EXISTS saldo_b_au;;
CREATE TRIGGER saldo_b_au AFTER UPDATE ON saldo_b FOR EACH ROW
BEGIN
  CALL fakt_odecti_vs(OLD.VS, OLD.D, OLD.DATUM);
  CALL fakt_pricti_vs(NEW.VS, NEW.D, NEW.DATUM);
END;;

DROP TRIGGER IF EXISTS saldo_b_bd;;
CREATE TRIGGER saldo_b_bd BEFORE DELETE ON saldo_b FOR EACH ROW
  IF IFNULL(@uhrady_odlozit, 0) = 0 THEN CALL fakt_zamkni_vs(OLD.VS); END IF;;

DROP TRIGGER IF EXISTS saldo_b_ad;;
CREATE TRIGGER saldo_b_ad AFTER DELETE ON saldo_b FOR EACH ROW
  CALL fakt_odecti_vs(OLD.VS, OLD.D, OLD.DATUM);;

-- An invoice row written (new, or rewritten from a working table) takes its totals from the
-- payments, whatever the copy carried.
DROP TRIGGER IF EXISTS fakt_bi;;
CREATE TRIGGER fakt_bi BEFORE INSERT ON fakt FOR EACH ROW
BEGIN
  DECLARE v_uhrada DECIMAL(15,2) DEFAULT 0;
  DECLARE v_datum DATE DEFAULT NULL;
  IF IFNULL(@uhrady_odlozit, 0) = 0 THEN
    IF NEW.CFAKT <> '' THEN
      CALL fakt_platby(NEW.CFAKT, v_uhrada, v_datum);
    END IF;
    SET NEW.UHRADA = v_uhrada, NEW.DATUMUHR = v_datum;
  END IF;
END;;

-- Plain IFs, without a block of their own: the trigger runs for every row of an UPDATE of fakt
-- (the statement import moves thousands of totals in one), and a row whose number stays meets
-- only the first, smallest test (the server prepares each test it reaches, row by row); only a
-- new number reads payments.
DROP TRIGGER IF EXISTS fakt_bu;;
CREATE TRIGGER fakt_bu BEFORE UPDATE ON fakt FOR EACH ROW
  IF NOT (NEW.CFAKT <=> OLD.CFAKT) THEN
    IF IFNULL(@uhrady_odlozit, 0) = 0 THEN
      IF NEW.CFAKT <> '' THEN
        CALL fakt_platby(NEW.CFAKT, NEW.UHRADA, NEW.DATUMUHR);
      ELSE
        SET NEW.UHRADA = 0, NEW.DATUMUHR = NULL;
      END IF;
    END IF;
  END IF;;

-- ---------------------------------------------------------------------------------------------
-- Paid and ordered totals of received invoices (pri_fakt) from saldo_prikaz and saldo_b_dod
-- ---------------------------------------------------------------------------------------------

DROP PROCEDURE IF EXISTS pri_fakt_platby;;
CREATE PROCEDURE pri_fakt_platby(IN a_porcis INT,
    OUT a_uhrada DECIMAL(15,2), OUT a_datum DATE, OUT a_prikazano DECIMAL(15,2))
    READS SQL DATA
BEGIN
  DECLARE v_zaplaceno DECIMAL(15,2);
  DECLARE v_dod DECIMAL(15,2);
  DECLARE v_datum_p DATE;
  DECLARE v_datum_d DATE;

  SELECT IFNULL(SUM(IF(DATUMUHR IS NULL, CASTKA, 0)), 0),
         IFNULL(SUM(IF(DATUMUHR IS NULL, 0, CASTKA)), 0),
         MAX(DATUMUHR)
    INTO a_prikazano, v_zaplaceno, v_datum_p
    FROM saldo_prikaz FORCE INDEX (PORCIS) WHERE PORCIS = a_porcis
    LOCK IN SHARE MODE;

  SELECT IFNULL(SUM(d.CASTKAMD), 0), MAX(d.DATUM)
    INTO v_dod, v_datum_d
    FROM saldo_b_dod d FORCE INDEX (PORCIS)
   WHERE d.PORCIS = a_porcis
     AND NOT EXISTS (SELECT 1 FROM saldo_prikaz s
                      WHERE s.PORCIS = d.PORCIS AND s.DATUMUHR = d.DATUM
                        AND s.CASTKA = d.CASTKAMD AND s.VS = d.VS)
    LOCK IN SHARE MODE;

  SET a_uhrada = v_zaplaceno + v_dod;
  SET a_datum = IF(v_datum_p IS NULL, v_datum_d,
                   IF(v_datum_d IS NULL, v_datum_p, GREATEST(v_datum_p, v_datum_d)));
END;;

DROP PROCEDURE IF EXISTS pri_fakt_zamkni;;
CREATE PROCEDURE pri_fakt_zamkni(IN a_porcis INT)
    READS SQL DATA
BEGIN
  DECLARE c CHAR(9) CHARACTER SET cp1250 COLLATE cp1250_czech_cs;
  DECLARE n INT;
  IF IFNULL(@uhrady_odlozit, 0) = 0 THEN
    IF a_porcis > 0 THEN
      SET c = CAST(a_porcis AS CHAR);
      SELECT COUNT(*) INTO n FROM pri_fakt FORCE INDEX (CISLOC) WHERE CISLOC = c FOR UPDATE;
    END IF;
  END IF;
END;;

DROP PROCEDURE IF EXISTS pri_fakt_prepocti;;
CREATE PROCEDURE pri_fakt_prepocti(IN a_porcis INT)
    MODIFIES SQL DATA
BEGIN
  DECLARE c CHAR(9) CHARACTER SET cp1250 COLLATE cp1250_czech_cs;
  DECLARE v_uhrada DECIMAL(15,2);
  DECLARE v_datum DATE;
  DECLARE v_prikazano DECIMAL(15,2);
  IF IFNULL(@uhrady_odlozit, 0) = 0 THEN
    IF a_porcis > 0 THEN
      SET c = CAST(a_porcis AS CHAR);
      IF EXISTS (SELECT 1 FROM pri_fakt FORCE INDEX (CISLOC) WHERE CISLOC = c) THEN
        CALL pri_fakt_platby(a_porcis, v_uhrada, v_datum, v_prikazano);
        UPDATE pri_fakt FORCE INDEX (CISLOC) SET UHRADA = v_uhrada, DATUMUHR = v_datum, PRIKAZANO = v_prikazano
         WHERE CISLOC = c;
      END IF;
    END IF;
  END IF;
END;;

-- A payment-order item or a supplier payment that moves from received invoice a_stary to a_novy
-- (the same key when it stays): both invoices locked before the row is written, and their totals
-- recomputed after it, each invoice once.
DROP PROCEDURE IF EXISTS pri_fakt_zamkni_zmenu;;
CREATE PROCEDURE pri_fakt_zamkni_zmenu(IN a_stary INT, IN a_novy INT)
    READS SQL DATA
BEGIN
  CALL pri_fakt_zamkni(a_stary);
  IF a_novy <> a_stary THEN CALL pri_fakt_zamkni(a_novy); END IF;
END;;

DROP PROCEDURE IF EXISTS pri_fakt_prepocti_zmenu;;
CREATE PROCEDURE pri_fakt_prepocti_zmenu(IN a_stary INT, IN a_novy INT)
    MODIFIES SQL DATA
BEGIN
  CALL pri_fakt_prepocti(a_stary);
  IF a_novy <> a_stary THEN CALL pri_fakt_prepocti(a_novy); END IF;
END;;

-- The same triggers on both payment tables of received invoices.
DROP TRIGGER IF EXISTS saldo_prikaz_bi;;
CREATE TRIGGER saldo_prikaz_bi BEFORE INSERT ON saldo_prikaz FOR EACH ROW CALL pri_fakt_zamkni(NEW.PORCIS);;
DROP TRIGGER IF EXISTS saldo_prikaz_ai;;
CREATE TRIGGER saldo_prikaz_ai AFTER INSERT ON saldo_prikaz FOR EACH ROW CALL pri_fakt_prepocti(NEW.PORCIS);;
DROP TRIGGER IF EXISTS saldo_prikaz_bu;;
CREATE TRIGGER saldo_prikaz_bu BEFORE UPDATE ON saldo_prikaz FOR EACH ROW
  CALL pri_fakt_zamkni_zmenu(OLD.PORCIS, NEW.PORCIS);;
DROP TRIGGER IF EXISTS saldo_prikaz_au;;
CREATE TRIGGER saldo_prikaz_au AFTER UPDATE ON saldo_prikaz FOR EACH ROW
  CALL pri_fakt_prepocti_zmenu(OLD.PORCIS, NEW.PORCIS);;
DROP TRIGGER IF EXISTS saldo_prikaz_bd;;
CREATE TRIGGER saldo_prikaz_bd BEFORE DELETE ON saldo_prikaz FOR EACH ROW CALL pri_fakt_zamkni(OLD.PORCIS);;
DROP TRIGGER IF EXISTS saldo_prikaz_ad;;
CREATE TRIGGER saldo_prikaz_ad AFTER DELETE ON saldo_prikaz FOR EACH ROW CALL pri_fakt_prepocti(OLD.PORCIS);;

DROP TRIGGER IF EXISTS saldo_b_dod_bi;;
CREATE TRIGGER saldo_b_dod_bi BEFORE INSERT ON saldo_b_dod FOR EACH ROW CALL pri_fakt_zamkni(NEW.PORCIS);;
DROP TRIGGER IF EXISTS saldo_b_dod_ai;;
CREATE TRIGGER saldo_b_dod_ai AFTER INSERT ON saldo_b_dod FOR EACH ROW CALL pri_fakt_prepocti(NEW.PORCIS);;
DROP TRIGGER IF EXISTS saldo_b_dod_bu;;
CREATE TRIGGER saldo_b_dod_bu BEFORE UPDATE ON saldo_b_dod FOR EACH ROW
  CALL pri_fakt_zamkni_zmenu(OLD.PORCIS, NEW.PORCIS);;
DROP TRIGGER IF EXISTS saldo_b_dod_au;;
CREATE TRIGGER saldo_b_dod_au AFTER UPDATE ON saldo_b_dod FOR EACH ROW
  CALL pri_fakt_prepocti_zmenu(OLD.PORCIS, NEW.PORCIS);;
DROP TRIGGER IF EXISTS saldo_b_dod_bd;;
CREATE TRIGGER saldo_b_dod_bd BEFORE DELETE ON saldo_b_dod FOR EACH ROW CALL pri_fakt_zamkni(OLD.PORCIS);;
DROP TRIGGER IF EXISTS saldo_b_dod_ad;;
CREATE TRIGGER saldo_b_dod_ad AFTER DELETE ON saldo_b_dod FOR EACH ROW CALL pri_fakt_prepocti(OLD.PORCIS);;

-- A received invoice written (new, or rewritten from a working table) takes its totals from the
-- payment orders and supplier payments, whatever the copy carried.
DROP TRIGGER IF EXISTS pri_fakt_bi;;
CREATE TRIGGER pri_fakt_bi BEFORE INSERT ON pri_fakt FOR EACH ROW
BEGIN
  DECLARE v_uhrada DECIMAL(15,2) DEFAULT 0;
  DECLARE v_datum DATE DEFAULT NULL;
  DECLARE v_prikazano DECIMAL(15,2) DEFAULT 0;
  IF IFNULL(@uhrady_odlozit, 0) = 0 THEN
    IF NEW.CISLOC <> '' AND NEW.CISLOC NOT REGEXP '[^0-9]' THEN
      CALL pri_fakt_platby(CAST(NEW.CISLOC AS UNSIGNED), v_uhrada, v_datum, v_prikazano);
    END IF;
    SET NEW.UHRADA = v_uhrada, NEW.DATUMUHR = v_datum, NEW.PRIKAZANO = v_prikazano;
  END IF;
END;;

DROP TRIGGER IF EXISTS pri_fakt_bu;;
CREATE TRIGGER pri_fakt_bu BEFORE UPDATE ON pri_fakt FOR EACH ROW
BEGIN
  DECLARE v_uhrada DECIMAL(15,2) DEFAULT 0;
  DECLARE v_datum DATE DEFAULT NULL;
  DECLARE v_prikazano DECIMAL(15,2) DEFAULT 0;
  IF IFNULL(@uhrady_odlozit, 0) = 0 AND NOT (NEW.CISLOC <=> OLD.CISLOC) THEN
    IF NEW.CISLOC <> '' AND NEW.CISLOC NOT REGEXP '[^0-9]' THEN
      CALL pri_fakt_platby(CAST(NEW.CISLOC AS UNSIGNED), v_uhrada, v_datum, v_prikazano);
    END IF;
    SET NEW.UHRADA = v_uhrada, NEW.DATUMUHR = v_datum, NEW.PRIKAZANO = v_prikazano;
  END IF;
END;;

-- ---------------------------------------------------------------------------------------------
-- All totals at once, by the same rules (after a bulk load, or to repair).
-- ---------------------------------------------------------------------------------------------
DROP PROCEDURE IF EXISTS prepocti_uhrady;;
CREATE PROCEDURE prepocti_uhrady()
    MODIFIES SQL DATA
BEGIN
  UPDATE fakt f
    LEFT JOIN (SELECT LPAD(VS, 10, '0') AS k, SUM(D) AS uhrada, MAX(DATUM) AS datum
                 FROM saldo_b GROUP BY LPAD(VS, 10, '0')) p
      ON p.k = LPAD(f.CFAKT, 10, '0')
     SET f.UHRADA = IFNULL(p.uhrada, 0), f.DATUMUHR = p.datum;

  UPDATE pri_fakt f
    LEFT JOIN (SELECT CONVERT(CAST(PORCIS AS CHAR) USING cp1250) COLLATE cp1250_czech_cs AS k,
                      SUM(IF(DATUMUHR IS NULL, CASTKA, 0)) AS prikazano,
                      SUM(IF(DATUMUHR IS NULL, 0, CASTKA)) AS zaplaceno,
                      MAX(DATUMUHR) AS datum
                 FROM saldo_prikaz WHERE PORCIS > 0 GROUP BY PORCIS) s
      ON s.k = f.CISLOC
    LEFT JOIN (SELECT CONVERT(CAST(d.PORCIS AS CHAR) USING cp1250) COLLATE cp1250_czech_cs AS k,
                      SUM(d.CASTKAMD) AS zaplaceno, MAX(d.DATUM) AS datum
                 FROM saldo_b_dod d
                WHERE d.PORCIS > 0
                  AND NOT EXISTS (SELECT 1 FROM saldo_prikaz x
                                   WHERE x.PORCIS = d.PORCIS AND x.DATUMUHR = d.DATUM
                                     AND x.CASTKA = d.CASTKAMD AND x.VS = d.VS)
                GROUP BY d.PORCIS) b
      ON b.k = f.CISLOC
     SET f.PRIKAZANO = IFNULL(s.prikazano, 0),
         f.UHRADA = IFNULL(s.zaplaceno, 0) + IFNULL(b.zaplaceno, 0),
         f.DATUMUHR = IF(s.datum IS NULL, b.datum,
                         IF(b.datum IS NULL, s.datum, GREATEST(s.datum, b.datum)));
END;;

DELIMITER ;
