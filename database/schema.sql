-- Shared tables of the forwarding database.
--
-- Load into an empty database:  mariadb <database> < schema.sql   (then routines.sql).
--
-- Conventions:
--  * every table InnoDB, Windows-1250 with Czech collation, a primary key on every table;
--  * money decimal(15,2) NOT NULL DEFAULT 0, rates decimal(15,6) (received invoices 15,5),
--    default 1;
--  * texts default to the empty text, so that partial inserts (working tables made by
--    CREATE TABLE ... SELECT keep the defaults) never leave NULL where statements compare or
--    append; keys, marks and texts that are compared or extended are NOT NULL;
--  * dates are nullable (no zero dates);
--  * the column order of obj, obj_nakla, obj_vykla, fakt, fakt_rad, pri_fakt and doklady is part
--    of the interface: working tables are copies made by CREATE TABLE ... SELECT * / LIKE and go
--    back by INSERT INTO <table> SELECT * FROM <working table>. New columns go at the end only.
--  * The helper table fauhr is created by the main program at every start.

SET NAMES utf8mb4;

-- Transport orders, one row per order.
CREATE TABLE obj (
  id           INT(11)        NOT NULL AUTO_INCREMENT,
  ROK          INT(11)        NOT NULL DEFAULT 0,
  CISOBJ       INT(11)        NOT NULL DEFAULT 0,
  CISLOC       CHAR(9)        NOT NULL DEFAULT '',
  DATUM        DATE           NULL DEFAULT NULL,
  D_id         INT(11)        NOT NULL DEFAULT 0,
  D_RAAL       VARCHAR(6)     NULL DEFAULT '',
  D_ADRESA     VARCHAR(90)    NULL DEFAULT '',
  D_TELEFON    VARCHAR(50)    NULL DEFAULT '',
  D_EMAIL      VARCHAR(100)   NULL DEFAULT '',
  P_id         INT(11)        NOT NULL DEFAULT 0,
  P_ICO        VARCHAR(10)    NULL DEFAULT '',
  P_ADRESA     VARCHAR(250)   NULL DEFAULT '',
  P_TELEFON    VARCHAR(50)    NULL DEFAULT '',
  P_EMAIL      VARCHAR(50)    NULL DEFAULT '',
  P_OBJED      VARCHAR(50)    NULL DEFAULT '',
  POPIS        TEXT           NULL DEFAULT '',
  N_DATUM      VARCHAR(50)    NULL DEFAULT '',
  V_DATUM      VARCHAR(50)    NULL DEFAULT '',
  N_DATUM2     VARCHAR(100)   NULL DEFAULT '',
  V_DATUM2     VARCHAR(100)   NULL DEFAULT '',
  N_MISTO      VARCHAR(255)   NULL DEFAULT '',
  V_MISTO      VARCHAR(255)   NULL DEFAULT '',
  N_TXT        TEXT           NULL DEFAULT '',
  V_TXT        TEXT           NULL DEFAULT '',
  NC           DECIMAL(15,2)  NOT NULL DEFAULT 0,
  MENA         CHAR(3)        NOT NULL DEFAULT 'CZK',
  KURZ         DECIMAL(15,6)  NULL DEFAULT 1,
  PC           DECIMAL(15,2)  NOT NULL DEFAULT 0,
  MENAP        CHAR(3)        NOT NULL DEFAULT 'CZK',
  KURZP        DECIMAL(15,6)  NULL DEFAULT 1,
  PROVIZE      DECIMAL(15,2)  NOT NULL DEFAULT 0,
  ZISK         DECIMAL(15,2)  NOT NULL DEFAULT 0,
  SPLATNOSTDNI INT(11)        NULL DEFAULT 60,
  P_PCR        CHAR(1)        NOT NULL DEFAULT '',
  CISLOFAKT    VARCHAR(10)    NOT NULL DEFAULT '',
  pcpracuje    VARCHAR(8)     NOT NULL DEFAULT '',
  KLIC_ZAPISU  CHAR(36)       NULL DEFAULT NULL,  -- key of the save that wrote the row (WriteKey)
  PRIMARY KEY (id),
  UNIQUE KEY CISLOC (CISLOC),
  KEY ROK (ROK),
  KEY ROK_CISOBJ (ROK, CISOBJ),
  KEY ROK_SUMY (ROK, DATUM, ZISK, PROVIZE),
  KEY CISLOFAKT (CISLOFAKT),
  KEY P_id (P_id, MENAP, CISLOFAKT),
  KEY D_id (D_id),
  KEY pcpracuje (pcpracuje),
  UNIQUE KEY KLIC_ZAPISU (KLIC_ZAPISU),
  KEY ROK_PLATCE (ROK, DATUM, P_id, PC, MENAP, KURZP)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_czech_cs;

-- Loading places of an order, one row per place. ROK is text: the editor's display copies of
-- these tables keep the stop number as text in it, empty on second-line rows.
CREATE TABLE obj_nakla (
  id        INT(11)       NOT NULL AUTO_INCREMENT,
  CISLOC    CHAR(9)       NOT NULL DEFAULT '',
  CISOBJ    INT(11)       NOT NULL DEFAULT 0,
  ROK       VARCHAR(4)    NOT NULL DEFAULT '',
  OBJ_id    INT(11)       NOT NULL DEFAULT 1,
  PORADI    INT(11)       NOT NULL DEFAULT 0,
  N_MISTO   VARCHAR(255)  NULL DEFAULT '',
  N_MISTO2  VARCHAR(255)  NULL DEFAULT '',
  N_id      INT(11)       NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY CISLOC (CISLOC, PORADI)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_czech_cs;

-- Unloading places of an order; PCR is the selling price of the place (0 = none).
CREATE TABLE obj_vykla (
  id        INT(11)       NOT NULL AUTO_INCREMENT,
  CISLOC    CHAR(9)       NOT NULL DEFAULT '',
  CISOBJ    INT(11)       NOT NULL DEFAULT 0,
  ROK       VARCHAR(4)    NOT NULL DEFAULT '',
  OBJ_id    INT(11)       NOT NULL DEFAULT 1,
  PORADI    INT(11)       NOT NULL DEFAULT 0,
  V_MISTO   VARCHAR(255)  NULL DEFAULT '',
  V_MISTO2  VARCHAR(255)  NULL DEFAULT '',
  V_id      INT(11)       NOT NULL DEFAULT 0,
  PCR       DECIMAL(15,2) NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY CISLOC (CISLOC, PORADI)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_czech_cs;

-- Payers (customers).
CREATE TABLE platce (
  id       INT(11)      NOT NULL AUTO_INCREMENT,
  ICO      VARCHAR(10)  NOT NULL DEFAULT '',
  DIC      VARCHAR(14)  NULL DEFAULT '',
  ADR1     VARCHAR(50)  NULL DEFAULT '',
  ADR2     VARCHAR(50)  NULL DEFAULT '',
  ADR3     VARCHAR(50)  NULL DEFAULT '',
  ADRPSC   VARCHAR(6)   NULL DEFAULT '',
  ADR5     VARCHAR(50)  NULL DEFAULT '',
  ADRESA   VARCHAR(250) NULL DEFAULT '',
  EMAIL    VARCHAR(50)  NULL DEFAULT '',
  EMAIL2   VARCHAR(50)  NULL DEFAULT '',
  EMAIL3   VARCHAR(50)  NULL DEFAULT '',
  EMAIL4   VARCHAR(50)  NULL DEFAULT '',
  TELEFON  VARCHAR(50)  NULL DEFAULT '',
  DNI      INT(11)      NULL DEFAULT 60,
  PRIMARY KEY (id),
  KEY ICO (ICO),
  KEY ADRESA (ADRESA)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_czech_cs;

-- Carriers.
CREATE TABLE dopravce (
  id       INT(11)      NOT NULL AUTO_INCREMENT,
  RAAL     VARCHAR(6)   NOT NULL DEFAULT '',
  ADRESA   VARCHAR(90)  NULL DEFAULT '',
  TELEFON  VARCHAR(50)  NULL DEFAULT '',
  EMAIL    VARCHAR(100) NULL DEFAULT '',
  UCET     VARCHAR(30)  NULL DEFAULT '',
  IBAN     VARCHAR(29)  NULL DEFAULT '',
  BIC      VARCHAR(15)  NULL DEFAULT '',
  DIC      VARCHAR(14)  NULL DEFAULT '',
  PRIMARY KEY (id),
  KEY RAAL (RAAL),
  KEY ADRESA (ADRESA)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_czech_cs;

-- Code lists of the pick-list dialog.
CREATE TABLE mista (
  id      INT(11)      NOT NULL AUTO_INCREMENT,
  ADRESA  VARCHAR(255) NULL DEFAULT '',
  ADR2    VARCHAR(255) NULL DEFAULT '',
  PRIMARY KEY (id),
  KEY ADRESA (ADRESA)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_czech_cs;

CREATE TABLE typzbozi (
  id     INT(11)      NOT NULL AUTO_INCREMENT,
  POPIS  VARCHAR(255) NULL DEFAULT '',
  PRIMARY KEY (id),
  KEY POPIS (POPIS)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_czech_cs;

CREATE TABLE datum2_n (
  id        INT(11)      NOT NULL AUTO_INCREMENT,
  N_DATUM2  VARCHAR(100) NULL DEFAULT '',
  PRIMARY KEY (id),
  KEY N_DATUM2 (N_DATUM2)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_czech_cs;

-- Document numbering: every insert takes the next number of its series (ROK, TYPD); the number
-- is stored in CISLO and left in @CisDo (trigger in routines.sql). The unique key makes a number
-- handed out twice impossible.
CREATE TABLE cisdokl (
  id       INT(11)     NOT NULL AUTO_INCREMENT,
  ROK      INT(11)     NOT NULL DEFAULT 0,
  TYPD     VARCHAR(5)  NOT NULL DEFAULT '',
  CISLO0   INT(11)     NOT NULL DEFAULT 1,
  CISLOPC  VARCHAR(8)  NOT NULL DEFAULT '',
  CISLO    INT(11)     NOT NULL DEFAULT 0,
  zapsano  DATETIME    NULL DEFAULT CURRENT_TIMESTAMP,
  KLIC_ZAPISU  CHAR(36)    NULL DEFAULT NULL,  -- key of the payment-order batch numbered here (WriteKey)
  PRIMARY KEY (id),
  UNIQUE KEY rada_cislo (ROK, TYPD, CISLO),
  UNIQUE KEY KLIC_ZAPISU (KLIC_ZAPISU)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_czech_cs;

-- The last number handed out per series (0: none yet); each row is its series' lock
-- (routines.sql).
CREATE TABLE cisdokl_rada (
  ROK       INT(11)     NOT NULL,
  TYPD      VARCHAR(5)  NOT NULL,
  POSLEDNI  INT(11)     NOT NULL DEFAULT 0,
  PRIMARY KEY (ROK, TYPD)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_czech_cs;

-- Issued invoices. UHRADA and DATUMUHR are kept by the triggers of routines.sql. The redundant
-- row format keeps the room of a NULL date in the row, so that an invoice's first payment sets
-- DATUMUHR in place; in the compact formats the row grows and is rewritten (the statement import
-- moves thousands of totals in one UPDATE, about a third faster so).
CREATE TABLE fakt (
  id         INT(11)       NOT NULL AUTO_INCREMENT,
  CFAKT      VARCHAR(10)   NOT NULL DEFAULT '',
  ICO        VARCHAR(10)   NULL DEFAULT '',
  DICO       VARCHAR(14)   NULL DEFAULT '',
  ODB1       VARCHAR(50)   NULL DEFAULT '',
  ODB2       VARCHAR(50)   NULL DEFAULT '',
  ODB3       VARCHAR(50)   NULL DEFAULT '',
  ODB4       VARCHAR(50)   NULL DEFAULT '',
  ODBPSC     VARCHAR(6)    NULL DEFAULT '',
  SPLATNOST  DATE          NULL DEFAULT NULL,
  VYSTAVENI  DATE          NULL DEFAULT NULL,
  PLNENI     DATE          NULL DEFAULT NULL,
  SUMA_Z0    DECIMAL(15,2) NOT NULL DEFAULT 0,
  SUMA_ZV    DECIMAL(15,2) NOT NULL DEFAULT 0,
  SUMA_DPHV  DECIMAL(15,2) NOT NULL DEFAULT 0,
  SUMA_ZN    DECIMAL(15,2) NOT NULL DEFAULT 0,
  SUMA_ZS    DECIMAL(15,2) NOT NULL DEFAULT 0,
  SUMA_DPHN  DECIMAL(15,2) NOT NULL DEFAULT 0,
  SUMA_DPHS  DECIMAL(15,2) NOT NULL DEFAULT 0,
  SUMA_FA    DECIMAL(15,2) NOT NULL DEFAULT 0,
  ZAOK       DECIMAL(15,2) NOT NULL DEFAULT 0,
  HALERE     DECIMAL(15,2) NOT NULL DEFAULT 0,
  ROKD       VARCHAR(4)    NOT NULL DEFAULT '',
  MENA       CHAR(3)       NOT NULL DEFAULT 'CZK',
  KURZ       DECIMAL(15,6) NULL DEFAULT 1,
  BANKA      VARCHAR(40)   NULL DEFAULT '',
  UCET       VARCHAR(30)   NULL DEFAULT '',
  IBAN       VARCHAR(29)   NULL DEFAULT '',
  BIC        VARCHAR(15)   NULL DEFAULT '',
  UHRADA     DECIMAL(15,2) NOT NULL DEFAULT 0,
  DATUMUHR   DATE          NULL DEFAULT NULL,
  EMAIL      VARCHAR(50)   NULL DEFAULT '',
  EMAIL2     VARCHAR(50)   NULL DEFAULT '',
  EMAIL3     VARCHAR(50)   NULL DEFAULT '',
  EMAIL4     VARCHAR(50)   NULL DEFAULT '',
  PMAIL      CHAR(1)       NOT NULL DEFAULT 'A',
  PMAIL2     CHAR(1)       NOT NULL DEFAULT 'N',
  PMAIL3     CHAR(1)       NOT NULL DEFAULT 'N',
  PMAIL4     CHAR(1)       NOT NULL DEFAULT 'N',
  ODESLANO   DATETIME      NULL DEFAULT NULL,
  POZN       TEXT          NOT NULL DEFAULT '',
  OBJED      VARCHAR(50)   NULL DEFAULT '',
  ISDOC_UUID CHAR(36)      NOT NULL DEFAULT '',  -- identifier of the invoice's e-invoice file, made on its first export
  KLIC_ZAPISU CHAR(36)     NULL DEFAULT NULL,  -- key of the write that made this version (WriteKey)
  PRIMARY KEY (id),
  UNIQUE KEY CFAKT (CFAKT),
  KEY VYSTAVENI (VYSTAVENI),
  KEY ICO (ICO),
  UNIQUE KEY KLIC_ZAPISU (KLIC_ZAPISU),
  KEY SPLATNOST_SALDO (SPLATNOST, UHRADA, ZAOK, MENA, KURZ)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_czech_cs ROW_FORMAT=REDUNDANT;

-- Lines of issued invoices, one per invoiced order (or unloading place).
CREATE TABLE fakt_rad (
  id          INT(11)       NOT NULL AUTO_INCREMENT,
  CFAKT       VARCHAR(10)   NOT NULL DEFAULT '',
  CISLOC      CHAR(9)       NOT NULL DEFAULT '',
  OBJEDNAVKA  VARCHAR(50)   NULL DEFAULT '',
  TEXT        VARCHAR(100)  NULL DEFAULT '',
  CENA        DECIMAL(15,2) NOT NULL DEFAULT 0,
  DAN         SMALLINT(6)   NOT NULL DEFAULT 21,
  DPH         DECIMAL(15,2) NOT NULL DEFAULT 0,
  CELKEM      DECIMAL(15,2) NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY CFAKT (CFAKT),
  KEY CISLOC (CISLOC)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_czech_cs;

-- Previous versions of corrected invoices. Before a correction rewrites an invoice, its header is
-- copied here (every column of fakt, its id as a plain value) with the time (OPRAVENO) and the
-- workstation (OPRAVIL_PC) of the correction and its reason as the user gave it (DUVOD);
-- fakt_rad_puvodni holds the lines of that version under the same CFAKT and OPRAVENO. The
-- corrective tax document prints its differences against the latest version.
-- Both copy the columns of their table in its order (CREATE TABLE ... SELECT: no keys, no
-- auto-increment, defaults kept), so that a column added to fakt or fakt_rad is here as well, and
-- add their own columns after them.
CREATE TABLE fakt_puvodni ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_czech_cs
  SELECT * FROM fakt WHERE FALSE;
ALTER TABLE fakt_puvodni
  ADD COLUMN OPRAVENO   DATETIME      NOT NULL,
  ADD COLUMN OPRAVIL_PC VARCHAR(8)    NOT NULL DEFAULT '',
  ADD COLUMN DUVOD      VARCHAR(100)  NOT NULL DEFAULT '',
  ADD COLUMN puvodni_id INT(11)       NOT NULL AUTO_INCREMENT,
  ADD PRIMARY KEY (puvodni_id),
  ADD KEY CFAKT (CFAKT, OPRAVENO);

CREATE TABLE fakt_rad_puvodni ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_czech_cs
  SELECT * FROM fakt_rad WHERE FALSE;
ALTER TABLE fakt_rad_puvodni
  ADD COLUMN OPRAVENO   DATETIME      NOT NULL,
  ADD COLUMN OPRAVIL_PC VARCHAR(8)    NOT NULL DEFAULT '',
  ADD COLUMN puvodni_id INT(11)       NOT NULL AUTO_INCREMENT,
  ADD PRIMARY KEY (puvodni_id),
  ADD KEY CFAKT (CFAKT, OPRAVENO);

-- Received carrier invoices, one per order. UHRADA, DATUMUHR and PRIKAZANO are kept by the
-- triggers of routines.sql.
CREATE TABLE pri_fakt (
  id            INT(11)       NOT NULL AUTO_INCREMENT,
  ROK           VARCHAR(4)    NOT NULL DEFAULT '',
  CISOBJ        INT(11)       NOT NULL DEFAULT 0,
  CISLOC        CHAR(9)       NOT NULL DEFAULT '',
  DATUM         DATE          NULL DEFAULT NULL,
  CFAKT         VARCHAR(10)   NOT NULL DEFAULT '',
  CFAKTVF       VARCHAR(10)   NOT NULL DEFAULT '',
  D_id          INT(11)       NOT NULL DEFAULT 0,
  D_ADRESA      VARCHAR(90)   NULL DEFAULT '',
  D_RAAL        VARCHAR(6)    NULL DEFAULT '',
  UCET          VARCHAR(30)   NULL DEFAULT '',
  IBAN          VARCHAR(29)   NULL DEFAULT '',
  BIC           VARCHAR(15)   NULL DEFAULT '',
  NC            DECIMAL(15,2) NOT NULL DEFAULT 0,
  MENA          CHAR(3)       NOT NULL DEFAULT 'CZK',
  KURZ          DECIMAL(15,5) NULL DEFAULT 1,
  NCSD          DECIMAL(15,2) NOT NULL DEFAULT 0,
  SPLATNOSTDNI  SMALLINT(6)   NULL DEFAULT 60,
  SPLATNOST     DATE          NULL DEFAULT NULL,
  PC            DECIMAL(15,2) NOT NULL DEFAULT 0,
  MENAP         CHAR(3)       NOT NULL DEFAULT 'CZK',
  KURZP         DECIMAL(15,5) NULL DEFAULT 1,
  PCCZK         DECIMAL(15,2) NOT NULL DEFAULT 0,
  UHRADA        DECIMAL(15,2) NOT NULL DEFAULT 0,
  DATUMUHR      DATE          NULL DEFAULT NULL,
  PRIKAZANO     DECIMAL(15,2) NOT NULL DEFAULT 0,
  PCPRACUJE     VARCHAR(8)    NOT NULL DEFAULT '',
  PRIMARY KEY (id),
  KEY CISLOC (CISLOC, CFAKT),
  KEY CFAKTVF (CFAKTVF),
  KEY SPLATNOST (SPLATNOST),
  KEY DATUM (DATUM),
  KEY PCPRACUJE (PCPRACUJE)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_czech_cs;

-- The firm's bank account and current rate per currency.
CREATE TABLE faktbu (
  id     INT(11)       NOT NULL AUTO_INCREMENT,
  BANKA  VARCHAR(40)   NULL DEFAULT '',
  UCET   VARCHAR(30)   NULL DEFAULT '',
  IBAN   VARCHAR(29)   NULL DEFAULT '',
  BIC    VARCHAR(15)   NULL DEFAULT '',
  MENA   CHAR(3)       NOT NULL DEFAULT '',
  KURZ   DECIMAL(15,6) NULL DEFAULT 1,
  PRIMARY KEY (id),
  KEY MENA (MENA)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_czech_cs;

-- Payments received for issued invoices (VS = invoice number, with or without leading zeros).
CREATE TABLE saldo_b (
  Id           INT(11)       NOT NULL AUTO_INCREMENT,
  VS           VARCHAR(10)   NOT NULL DEFAULT '',
  DATUM        DATE          NOT NULL,
  D            DECIMAL(15,2) NOT NULL DEFAULT 0,
  CISDOK       VARCHAR(6)    NOT NULL DEFAULT '',
  KURZ         DECIMAL(15,6) NULL DEFAULT 1,
  TEXT         VARCHAR(150)  NULL DEFAULT '',
  CISLOVYPISU  INT(11)       NULL DEFAULT 0,
  DATUMVY      DATE          NULL DEFAULT NULL,
  BUCET        VARCHAR(17)   NULL DEFAULT '',
  BKOD_BANKY   CHAR(4)       NULL DEFAULT '',
  KLIC_ZAPISU  CHAR(36)      NULL DEFAULT NULL,  -- key of a payment entered by hand (WriteKey)
  PRIMARY KEY (Id),
  KEY VS (VS),
  UNIQUE KEY KLIC_ZAPISU (KLIC_ZAPISU)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_czech_cs;

-- Items of imported bank statements. PORCIS 2 marks an item booked as a payment, so its
-- default is 0; zapsano is set by the server.
CREATE TABLE saldo_vypis (
  id            INT(11)       NOT NULL AUTO_INCREMENT,
  CISLOVYPISU   INT(11)       NOT NULL DEFAULT 0,
  DATUMVY       DATE          NULL DEFAULT NULL,
  BUCET         VARCHAR(17)   NOT NULL DEFAULT '',
  BKOD_BANKY    CHAR(4)       NOT NULL DEFAULT '',
  UCET          VARCHAR(17)   NULL DEFAULT '',
  CISLODOKLADU  VARCHAR(13)   NULL DEFAULT '',
  CASTKA        DECIMAL(15,2) NOT NULL DEFAULT 0,
  MENA          VARCHAR(3)    NULL DEFAULT '',
  TYP           CHAR(1)       NOT NULL DEFAULT '',
  VS            VARCHAR(10)   NOT NULL DEFAULT '',
  KOD_BANKY     CHAR(4)       NULL DEFAULT '',
  KSYM          VARCHAR(10)   NULL DEFAULT '',
  SSYMB         VARCHAR(10)   NULL DEFAULT '',
  NAZEVPLATCE   VARCHAR(50)   NULL DEFAULT '',
  DATUMUHR      DATE          NULL DEFAULT NULL,
  PORCIS        INT(11)       NOT NULL DEFAULT 0,
  POPIS         VARCHAR(50)   NULL DEFAULT '',
  CISDOKLADU    VARCHAR(6)    NULL DEFAULT '',
  PLATCE_OK     VARCHAR(50)   NULL DEFAULT '',
  idPRIKAZU     INT(11)       NOT NULL DEFAULT 0,
  KURZ          DECIMAL(15,6) NULL DEFAULT 1,
  CASTKACZK     DECIMAL(15,2) NOT NULL DEFAULT 0,
  P078          VARCHAR(100)  NULL DEFAULT '',
  zapsano       DATETIME      NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (id),
  KEY vypis (CISLOVYPISU, DATUMVY, BUCET, BKOD_BANKY),
  KEY VS (VS)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_czech_cs;

-- The key of every statement booked from a bank file: the unique key lets only one booking of a
-- statement commit, also when two workstations import the same file at once. DATUMVY is the
-- statement date as 'yyyy-mm-dd' (empty without a date).
CREATE TABLE saldo_vypisy (
  id           INT(11)       NOT NULL AUTO_INCREMENT,
  CISLOVYPISU  INT(11)       NOT NULL DEFAULT 0,
  DATUMVY      VARCHAR(10)   NOT NULL DEFAULT '',
  BUCET        VARCHAR(17)   NOT NULL DEFAULT '',
  BKOD_BANKY   CHAR(4)       NOT NULL DEFAULT '',
  CISLOPC      VARCHAR(8)    NOT NULL DEFAULT '',
  zapsano      DATETIME      NULL DEFAULT CURRENT_TIMESTAMP,
  KLIC_ZAPISU  CHAR(36)      NULL DEFAULT NULL,  -- key of the booking (WriteKey)
  PRIMARY KEY (id),
  UNIQUE KEY vypis (CISLOVYPISU, DATUMVY, BUCET, BKOD_BANKY),
  UNIQUE KEY KLIC_ZAPISU (KLIC_ZAPISU)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_czech_cs;

-- Payments to carriers taken from statements; PORCIS is the order key (CISLOC) of the
-- received invoice.
CREATE TABLE saldo_b_dod (
  id           INT(11)       NOT NULL AUTO_INCREMENT,
  DATUM        DATE          NULL DEFAULT NULL,
  CASTKAMD     DECIMAL(15,2) NOT NULL DEFAULT 0,
  VS           VARCHAR(10)   NOT NULL DEFAULT '',
  PORCIS       INT(11)       NOT NULL DEFAULT 0,
  CISLOVYPISU  INT(11)       NULL DEFAULT 0,
  DATUMVY      DATE          NULL DEFAULT NULL,
  BUCET        VARCHAR(17)   NULL DEFAULT '',
  BKOD_BANKY   CHAR(4)       NULL DEFAULT '',
  CISDOKLADU   VARCHAR(6)    NULL DEFAULT '',
  MENA         VARCHAR(3)    NULL DEFAULT '',
  KURZ         DECIMAL(15,6) NULL DEFAULT 1,
  CASTKACZK    DECIMAL(15,2) NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY PORCIS (PORCIS)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_czech_cs;

-- Items of payment orders to the bank; PORCIS is the order key (CISLOC) of the received
-- invoice, DATUMUHR stays NULL until the statement import marks the item paid.
CREATE TABLE saldo_prikaz (
  id           INT(11)       NOT NULL AUTO_INCREMENT,
  PORCIS       INT(11)       NOT NULL DEFAULT 0,
  DODAVATEL    VARCHAR(90)   NULL DEFAULT '',
  CISLOUCTU    VARCHAR(30)   NULL DEFAULT '',
  VS           VARCHAR(10)   NOT NULL DEFAULT '',
  CASTKA       DECIMAL(15,2) NOT NULL DEFAULT 0,
  MENA         VARCHAR(3)    NULL DEFAULT 'CZK',
  ZAPLATIT     DATE          NULL DEFAULT NULL,
  BUCET        VARCHAR(17)   NULL DEFAULT '',
  BKOD_BANKY   CHAR(4)       NULL DEFAULT '',
  PRIKAZDATUM  DATETIME      NULL DEFAULT CURRENT_TIMESTAMP,
  PRIKAZCISLO  INT(11)       NOT NULL DEFAULT 0,
  KOD_BANKY    CHAR(4)       NULL DEFAULT '',
  UCET         VARCHAR(30)   NULL DEFAULT '',
  DATUMUHR     DATE          NULL DEFAULT NULL,
  IBAN         VARCHAR(34)   NULL DEFAULT '',  -- the payee's IBAN and BIC of a payment in EUR
  BIC          VARCHAR(11)   NULL DEFAULT '',
  PRIMARY KEY (id),
  KEY PORCIS (PORCIS),
  KEY PRIKAZCISLO (PRIKAZCISLO)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_czech_cs;

-- The SEPA file (pain.001) of a payment-order batch in EUR: its message id, stored with the batch
-- in the batch's transaction, and the file once it is written (SOUBOR, ZAPSANO).
CREATE TABLE saldo_prikaz_sepa (
  PRIKAZCISLO  INT(11)       NOT NULL,
  MSGID        VARCHAR(35)   NOT NULL,
  POCET        INT(11)       NOT NULL DEFAULT 0,
  CASTKA       DECIMAL(15,2) NOT NULL DEFAULT 0,
  VYTVORENO    DATETIME      NOT NULL DEFAULT CURRENT_TIMESTAMP,
  SOUBOR       VARCHAR(255)  NULL DEFAULT NULL,
  ZAPSANO      DATETIME      NULL DEFAULT NULL,
  PRIMARY KEY (PRIKAZCISLO),
  UNIQUE KEY MSGID (MSGID)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_czech_cs;

-- Answers of the VAT register (reliability of a payer and its published accounts), one row per
-- DIČ and day checked; the newest row is the one used when the register cannot be reached.
-- STATUS: ANO (unreliable), NE (reliable), NENALEZEN (not a VAT payer); UCTY: the published
-- accounts, one per line, as prefix-number/bank code or IBAN.
CREATE TABLE registr_dph (
  id         INT(11)      NOT NULL AUTO_INCREMENT,
  DIC        VARCHAR(14)  NOT NULL DEFAULT '',
  DEN        DATE         NOT NULL,
  STATUS     VARCHAR(10)  NOT NULL DEFAULT '',
  UCTY       TEXT         NULL,
  OVERENO    DATETIME     NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (id),
  UNIQUE KEY DIC_DEN (DIC, DEN)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_czech_cs;

-- The answer to "Zaplatit přesto?" for a carrier of a payment-order batch that the VAT register
-- check warned about: who (workstation and user), when, the reason shown and the answer.
CREATE TABLE prikaz_dph_souhlas (
  id           INT(11)      NOT NULL AUTO_INCREMENT,
  PRIKAZCISLO  INT(11)      NOT NULL DEFAULT 0,
  DIC          VARCHAR(14)  NOT NULL DEFAULT '',
  DODAVATEL    VARCHAR(90)  NULL DEFAULT '',
  DUVOD        VARCHAR(255) NOT NULL DEFAULT '',
  ZAPLATIT     CHAR(1)      NOT NULL DEFAULT 'N',
  STANICE      VARCHAR(8)   NOT NULL DEFAULT '',
  UZIVATEL     VARCHAR(64)  NOT NULL DEFAULT '',
  KDY          DATETIME     NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (id),
  KEY PRIKAZCISLO (PRIKAZCISLO)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_czech_cs;

-- Stored documents: typ 1 order PDF, 2 issued-invoice PDF, 3 delivery note.
CREATE TABLE doklady (
  id            INT(11)      NOT NULL AUTO_INCREMENT,
  typ           INT(11)      NOT NULL DEFAULT 0,
  popis         VARCHAR(100) NULL DEFAULT '',
  cislodokladu  VARCHAR(20)  NOT NULL DEFAULT '',
  obsah         LONGBLOB     NULL,
  PRIMARY KEY (id),
  KEY typ_cislo (typ, cislodokladu)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_czech_cs;

-- History of program starts (all values written as text).
CREATE TABLE historiem (
  id            INT(11)      NOT NULL AUTO_INCREMENT,
  modul         VARCHAR(30)  NULL DEFAULT '',
  pc            VARCHAR(10)  NULL DEFAULT '',
  stredisko     VARCHAR(30)  NULL DEFAULT '',
  datumcas      VARCHAR(19)  NULL DEFAULT '',
  ipadr         VARCHAR(50)  NULL DEFAULT '',
  computeruser  VARCHAR(100) NULL DEFAULT '',
  computername  VARCHAR(100) NULL DEFAULT '',
  mdatumcas     VARCHAR(19)  NULL DEFAULT '',
  mverze        VARCHAR(30)  NULL DEFAULT '',
  misto         VARCHAR(100) NULL DEFAULT '',
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_czech_cs;

-- The ČNB two-week repo rate (per cent a year), each row valid from PLATNOST_OD until the next
-- row's date; the statutory late-payment interest is taken from it. Filled by the user (window
-- "Upomínky", "Repo sazby ČNB"); the rows below are known values to start from.
CREATE TABLE repo_sazby (
  id           INT(11)       NOT NULL AUTO_INCREMENT,
  PLATNOST_OD  DATE          NOT NULL,
  SAZBA        DECIMAL(6,2)  NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  UNIQUE KEY PLATNOST_OD (PLATNOST_OD)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_czech_cs;

INSERT INTO repo_sazby (PLATNOST_OD, SAZBA) VALUES
  ('2022-06-23', 7.00), ('2023-12-21', 6.75), ('2024-02-08', 6.25), ('2024-03-21', 5.75),
  ('2024-05-03', 5.25), ('2024-06-28', 4.75), ('2024-08-02', 4.50), ('2024-09-26', 4.25),
  ('2024-11-07', 4.00), ('2025-02-06', 3.75), ('2025-05-09', 3.50);

-- Reminders of overdue issued invoices, one row per reminder sent to a payer (level 1 and 2
-- "upomínka", 3 "předžalobní výzva"). Rows are only added: the history is never rewritten. A row
-- is written before the reminder goes out; ODESLANO is set once it went (a reminder that could
-- not be sent is taken out again with its lines).
CREATE TABLE upominky (
  id           INT(11)       NOT NULL AUTO_INCREMENT,
  ICO          VARCHAR(10)   NOT NULL DEFAULT '',
  PLATCE       VARCHAR(50)   NOT NULL DEFAULT '',
  UROVEN       TINYINT       NOT NULL DEFAULT 1,
  DATUM        DATE          NOT NULL,
  ZPUSOB       VARCHAR(10)   NOT NULL DEFAULT '',  -- 'e-mail' or 'PDF' (printed, sent by post)
  MENA         CHAR(3)       NOT NULL DEFAULT 'CZK',
  CELKEM       DECIMAL(15,2) NOT NULL DEFAULT 0,   -- amounts left, interest and costs
  ADRESY       VARCHAR(255)  NOT NULL DEFAULT '',
  LHUTA        DATE          NULL DEFAULT NULL,     -- the date to pay by of a "předžalobní výzva"
  CISLOPC      VARCHAR(8)    NOT NULL DEFAULT '',
  ODESLANO     DATETIME      NULL DEFAULT NULL,
  zapsano      DATETIME      NULL DEFAULT CURRENT_TIMESTAMP,
  KLIC_ZAPISU  CHAR(36)      NULL DEFAULT NULL,    -- key of the reminder's write (WriteKey)
  PRIMARY KEY (id),
  KEY ICO (ICO),
  UNIQUE KEY KLIC_ZAPISU (KLIC_ZAPISU)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_czech_cs;

-- The invoices of each reminder with what it claimed. One level of one invoice is reminded at
-- most once a day (the unique key), whatever two workstations do at once.
CREATE TABLE upominky_fa (
  id           INT(11)       NOT NULL AUTO_INCREMENT,
  UPOMINKA_id  INT(11)       NOT NULL,
  CFAKT        VARCHAR(10)   NOT NULL DEFAULT '',
  UROVEN       TINYINT       NOT NULL DEFAULT 1,
  DATUM        DATE          NOT NULL,
  ZBYVA        DECIMAL(15,2) NOT NULL DEFAULT 0,
  DNI          INT(11)       NOT NULL DEFAULT 0,
  SAZBA        DECIMAL(6,2)  NOT NULL DEFAULT 0,
  UROK         DECIMAL(15,2) NOT NULL DEFAULT 0,
  NAKLADY      DECIMAL(15,2) NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  UNIQUE KEY uroven_den (CFAKT, UROVEN, DATUM),
  KEY UPOMINKA_id (UPOMINKA_id)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_czech_cs;
-- The schema version of the database: one row per step of database/migrations that has run (a
-- database made from this file holds the version of its last step). The program upgrades an
-- older database at start and refuses a newer one.
CREATE TABLE schema_verze (
  verze      INT(11)       NOT NULL,
  krok       VARCHAR(100)  NOT NULL DEFAULT '',
  provedeno  DATETIME      NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (verze)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_czech_cs;
INSERT INTO schema_verze (verze, krok) VALUES (7, '007_registr_dph');
