-- zubkimport: the two tables it uses, for Microsoft SQL Server (DB_SYSTEM MSSQL), in the
-- schema QXSYSTEM of the database the data source names. The column types are those of the
-- tables the tests create (docs/schema/mariadb.sql).

-- The bookings; zubkimport inserts one row per booking record.
CREATE TABLE QXSYSTEM.Qxs402Zpk (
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
);

-- The codes: a booking whose code has no row here inserts nothing. No key: a code may stand
-- in several rows (the statement's DISTINCT makes them one).
CREATE TABLE QXSYSTEM.qxs405Zzs (
    zzstcd VARCHAR(3) NOT NULL,
    zzsnum INT NOT NULL
);

-- The booking's identity, which SKIP_EXISTING YES looks up before every insert. Without this
-- index every lookup reads the whole table. ZpkUhr comes last: the ORACLE form compares the time
-- of day only (to_char), which no index serves, and the columns before it still narrow the
-- lookup to the booking. (An index made with ZpkUhr fourth works too; with it Oracle reads every
-- booking of the reader's day.)
CREATE INDEX Qxs402Zpk_Booking
    ON QXSYSTEM.Qxs402Zpk (ZpkTrm, ZpkLes, ZpkDtm, ZpkAsw, ZpkLfd, ZpkUhr);

-- The tool's login (here zubk) needs:
--   GRANT INSERT ON QXSYSTEM.Qxs402Zpk TO zubk;
--   GRANT SELECT ON QXSYSTEM.qxs405Zzs TO zubk;
-- and with SKIP_EXISTING YES also:
--   GRANT SELECT ON QXSYSTEM.Qxs402Zpk TO zubk;
-- (with SKIP_EXISTING, each session takes an application lock for its terminal with
-- sp_getapplock, which needs no privilege beyond access to the database)
