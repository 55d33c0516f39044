-- zubkimport: the two tables it uses, for MySQL and MariaDB (DB_SYSTEM MySQL).
-- The statements write QXSYSTEM.Qxs402Zpk (INSERT) and qxsystem.qxs405Zzs (FROM). The server
-- needs lower_case_table_names=1, so that both name the tables below; scripts/testdb creates
-- the test tables from this file.
--
-- With lower_case_table_names=0 (the Linux default, and on MySQL 8.0 fixed when its data
-- directory is created) create the tables under exactly those names instead, in two schemas:
--   CREATE DATABASE QXSYSTEM;  CREATE TABLE QXSYSTEM.Qxs402Zpk (...as qxs402zpk below...);
--   CREATE DATABASE qxsystem;  CREATE TABLE qxsystem.qxs405Zzs (...as qxs405zzs below...);
-- and grant on those names (GRANT INSERT ON QXSYSTEM.Qxs402Zpk ...; GRANT SELECT ON
-- qxsystem.qxs405Zzs ...). zubkimport --check then shows lower_case_table_names=0 as a note.

-- The bookings; zubkimport inserts one row per booking record.
CREATE TABLE qxsystem.qxs402zpk (
    ZpkTrm VARCHAR(64) NULL,  -- terminal (the command line's TERMINAL)
    ZpkLes INT NULL,          -- reader number
    ZpkDtm DATETIME NULL,     -- booking date at midnight
    ZpkUhr DATETIME NULL,     -- booking time on the first of the booking's month
    ZpkAsw VARCHAR(64) NULL,  -- badge (identifier), without trailing blanks
    ZpkZus INT NULL,          -- zzsnum of the booking's code
    ZpkFcd VARCHAR(16) NULL,
    ZpkMld VARCHAR(16) NULL,
    ZpkDat DATETIME NULL,     -- when the row was inserted
    ZpkLfd VARCHAR(16) NULL   -- running number
) ENGINE = InnoDB;

-- The codes: a booking whose code has no row here inserts nothing. No key: a code may stand
-- in several rows (the statement's DISTINCT makes them one).
CREATE TABLE qxsystem.qxs405zzs (
    zzstcd VARCHAR(3) NOT NULL,
    zzsnum INT NOT NULL
) ENGINE = InnoDB;

-- The booking's identity, which SKIP_EXISTING YES looks up before every insert. Without this
-- index every lookup reads the whole table. ZpkUhr comes last: the ORACLE form compares the time
-- of day only (to_char), which no index serves, and the columns before it still narrow the
-- lookup to the booking. (An index made with ZpkUhr fourth works too; with it Oracle reads every
-- booking of the reader's day.)
CREATE INDEX qxs402zpk_booking
    ON qxsystem.qxs402zpk (ZpkTrm, ZpkLes, ZpkDtm, ZpkAsw, ZpkLfd, ZpkUhr);

-- The tool's login (here zubk) needs:
--   GRANT INSERT ON qxsystem.qxs402zpk TO 'zubk'@'%';
--   GRANT SELECT ON qxsystem.qxs405zzs TO 'zubk'@'%';
-- and with SKIP_EXISTING YES also:
--   GRANT SELECT ON qxsystem.qxs402zpk TO 'zubk'@'%';
-- (with SKIP_EXISTING, each session takes a named lock for its terminal with GET_LOCK, which
-- needs no privilege)
