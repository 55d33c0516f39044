-- zubkimport: the two tables it uses, for Oracle (DB_SYSTEM ORACLE), in the schema QXSYSTEM.
-- The column types are those of the tables the tests create (docs/schema/mariadb.sql).

-- The bookings; zubkimport inserts one row per booking record.
CREATE TABLE QXSYSTEM.Qxs402Zpk (
    ZpkTrm VARCHAR2(64) NULL,  -- terminal (the command line's TERMINAL)
    ZpkLes NUMBER(10) NULL,    -- reader number
    ZpkDtm DATE NULL,          -- booking date at midnight
    ZpkUhr DATE NULL,          -- booking time of day (on the first of the month of the import)
    ZpkAsw VARCHAR2(64) NULL,  -- badge (identifier), without trailing blanks; NULL when blank
    ZpkZus NUMBER(10) NULL,    -- zzsnum of the booking's code
    ZpkFcd VARCHAR2(16) NULL,
    ZpkMld VARCHAR2(16) NULL,
    ZpkDat DATE NULL,          -- when the row was inserted
    ZpkLfd VARCHAR2(16) NULL   -- running number
);

-- The codes: a booking whose code has no row here inserts nothing. No key: a code may stand
-- in several rows (the statement's DISTINCT makes them one).
CREATE TABLE QXSYSTEM.qxs405Zzs (
    zzstcd VARCHAR2(3) NOT NULL,
    zzsnum NUMBER(10) NOT NULL
);

-- The booking's identity, which SKIP_EXISTING YES looks up before every insert. Without this
-- index every lookup reads the whole table. ZpkUhr comes last: the ORACLE form compares the time
-- of day only (to_char), which no index serves, and the columns before it still narrow the
-- lookup to the booking. (An index made with ZpkUhr fourth works too; with it Oracle reads every
-- booking of the reader's day.)
CREATE INDEX QXSYSTEM.Qxs402Zpk_Booking
    ON QXSYSTEM.Qxs402Zpk (ZpkTrm, ZpkLes, ZpkDtm, ZpkAsw, ZpkLfd, ZpkUhr);

-- The tool's login (here zubk) needs:
--   GRANT INSERT ON QXSYSTEM.Qxs402Zpk TO zubk;
--   GRANT SELECT ON QXSYSTEM.qxs405Zzs TO zubk;
-- and with SKIP_EXISTING YES also:
--   GRANT SELECT ON QXSYSTEM.Qxs402Zpk TO zubk;
--   GRANT EXECUTE ON SYS.DBMS_LOCK TO zubk;
-- (with SKIP_EXISTING, each session takes a lock for its terminal, so that two runs for one
-- terminal never check and insert the same booking at the same time; zubkimport --check tries it)
