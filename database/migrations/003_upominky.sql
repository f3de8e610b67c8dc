-- Reminders of overdue invoices and the repo-rate history their interest is taken from.
-- The ČNB two-week repo rate (per cent a year), each row valid from PLATNOST_OD until the next
-- row's date; the statutory late-payment interest is taken from it. Filled by the user (window
-- "Upomínky", "Repo sazby ČNB"); the rows below are known values to start from.
CREATE TABLE IF NOT EXISTS repo_sazby (
  id           INT(11)       NOT NULL AUTO_INCREMENT,
  PLATNOST_OD  DATE          NOT NULL,
  SAZBA        DECIMAL(6,2)  NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  UNIQUE KEY PLATNOST_OD (PLATNOST_OD)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_czech_cs;

INSERT IGNORE INTO repo_sazby (PLATNOST_OD, SAZBA) VALUES
  ('2022-06-23', 7.00), ('2023-12-21', 6.75), ('2024-02-08', 6.25), ('2024-03-21', 5.75),
  ('2024-05-03', 5.25), ('2024-06-28', 4.75), ('2024-08-02', 4.50), ('2024-09-26', 4.25),
  ('2024-11-07', 4.00), ('2025-02-06', 3.75), ('2025-05-09', 3.50);

-- Reminders of overdue issued invoices, one row per reminder sent to a payer (level 1 and 2
-- "upomínka", 3 "předžalobní výzva"). Rows are only added: the history is never rewritten. A row
-- is written before the reminder goes out; ODESLANO is set once it went (a reminder that could
-- not be sent is taken out again with its lines).
CREATE TABLE IF NOT EXISTS upominky (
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
CREATE TABLE IF NOT EXISTS upominky_fa (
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
