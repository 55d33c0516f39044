@echo off
rem zubkimport-job.cmd - imports one bookings file with zubkimport.exe and acts on the run's
rem report, as the Windows Task Scheduler runs it (see zubkimport-task.xml).
rem
rem Adjust the folders below. The parameter file VEXLO00P.TXT lies beside the bookings file.
rem zubkimport's output and this job's messages are added to the log file. The job runs
rem "zubkimport.exe --report REPORT SECTION TERMINAL FILE" and decides by the report (exit
rem code, skip_existing, input_changed, stop_reason, counts), never by reading the parameter
rem file itself; the report lies in a folder of its own under %TEMP% and is removed afterwards.
rem The same rules as examples/zubkimport-job on Linux:
rem
rem   exit code 0, file unchanged: the input file is moved into the archive folder, named with
rem      the date and time of the run. If that move fails, the file is held (see below).
rem   SKIP_EXISTING YES, any other outcome: the input file stays where it is and the next run
rem      imports it again as a whole, which inserts only the bookings not in the table yet. A
rem      stop that the next run mends (interrupted, server unreachable, a call that never came
rem      back) and a first night with refused records are logged as warnings; the rest alerts.
rem   SKIP_EXISTING NO or unset, any outcome but 0: the file is held. The job writes
rem      INPUT.held; while that is there, it imports nothing from the input file (a run would
rem      insert the records that went in a second time) and alerts instead. To go on, by hand:
rem      first look up every record reported as "vielleicht doch uebernommen" (in doubt) in the
rem      table and delete from the reject file those that are there; then move the input file
rem      into the archive, put the reject file (its path is in INPUT.held) in its place and
rem      delete INPUT.held. When the run sent no statement (INPUT.held says so), deleting
rem      INPUT.held is enough.
rem   The file changed during the run: never archived and never replaced; held or left as
rem      above, and an alert. What came after the part the run read is in no reject file.
rem   No report, or one that cannot be read (zubkimport crashed or was ended, or is a version
rem      without --report): the outcome is unknown; nothing is archived, the file is held
rem      unless the report said skip_existing=yes, and an alert goes out.
rem
rem Alerts are written to the log and to the Application event log (source zubkimport; the
rem first one needs administrative rights to register that source): for a stop that needs a
rem person (login refused, data source not set up, too many failures), records refused two
rem nights in a row (INPUT.refused keeps the last night's count), malformed records, a held
rem file, a changed file, a failed archive move, a reject file that does not match the run, and
rem every exit code other than 0, 2 and 4 or a missing report. Warnings go to the log and the
rem event log as warnings. The job ends with zubkimport's exit code, which the Task Scheduler
rem shows as the task's "Last Run Result"; with 3 when the job itself could not do its part
rem (the program is not there, the archive move failed: the alert says so).

setlocal EnableExtensions

set "ZUBK_PROGRAM=C:\Program Files\zubkimport\zubkimport.exe"
set "INBOX=D:\zubk\in"
set "INPUT=zutctrl.vexlo62p.txt"
set "ARCHIVE=D:\zubk\archive"
set "LOG=D:\zubk\log\zubkimport.log"
set "SECTION=VEXLO62P"
set "TERMINAL=ZutCtrl"

for %%L in ("%LOG%") do if not exist "%%~dpL" mkdir "%%~dpL"

rem The "Start in" folder: the folder of the bookings and the parameter file, whatever the
rem task says.
if not exist "%INBOX%\" (
    call :alert "the folder %INBOX% is not there; nothing imported, exit code 3"
    exit /b 3
)
cd /d "%INBOX%"

if exist "%INPUT%.held" goto held_before
if not exist "%ZUBK_PROGRAM%" goto no_program

rem A folder of its own for the report: a report left by another run can never be taken for
rem this run's.
set "WORK=%TEMP%\zubkimport-job.%RANDOM%%RANDOM%"
if exist "%WORK%" set "WORK=%WORK%-%RANDOM%"
mkdir "%WORK%" 2>nul
if not exist "%WORK%\" goto no_work
set "REPORT=%WORK%\report.txt"

rem The file as the job found it: one that changed after zubkimport read it (bookings appended
rem between its last read and the archive move) is not archived either.
call :file_state FOUND
>>"%LOG%" echo ==== %DATE% %TIME% zubkimport --report %REPORT% %SECTION% %TERMINAL% %INBOX%\%INPUT%
"%ZUBK_PROGRAM%" --report "%REPORT%" %SECTION% %TERMINAL% "%INBOX%\%INPUT%" >>"%LOG%" 2>&1
set "STATUS=%ERRORLEVEL%"

rem The report's key=value lines become ZR_key; nothing of it is run as a command.
for %%k in (exit_code input_file records statements refused malformed not_attempted in_doubt skip_existing reject_file reject_records reject_file_ok input_changed stop_reason) do set "ZR_%%k="
set "REPORT_FOUND="
if exist "%REPORT%" set "REPORT_FOUND=1"
if defined REPORT_FOUND for /f "usebackq tokens=1,* delims==" %%a in ("%REPORT%") do set "ZR_%%a=%%b"
rd /s /q "%WORK%" 2>nul

rem The date and time for archived names, the same on every system locale; where PowerShell
rem is missing, made from %DATE% and %TIME% without their separators.
set "STAMP="
for /f %%t in ('powershell -NoProfile -Command "Get-Date -Format yyyyMMdd-HHmmss" 2^>nul') do set "STAMP=%%t"
if not defined STAMP set "STAMP=%DATE%-%TIME%"
set "STAMP=%STAMP:/=%"
set "STAMP=%STAMP::=%"
set "STAMP=%STAMP:.=%"
set "STAMP=%STAMP:,=%"
set "STAMP=%STAMP: =%"

set "PROBLEMS="
set "JOB_FAILED="
call :check_report
set "SKIP=%ZR_skip_existing%"
if defined REPORT_OK goto report_read
call :problem "zubkimport ended with exit code %STATUS%, and %REPORT_PROBLEM%: what was imported is unknown"
rem The scheduler must not show success for a run whose outcome is unknown.
if "%STATUS%"=="0" set "JOB_FAILED=1"
goto decide

:report_read
set "SUMMARY=exit code %STATUS%, stop reason %ZR_stop_reason%, %ZR_statements% of %ZR_records% records sent, %ZR_refused% refused, %ZR_malformed% malformed, %ZR_not_attempted% not attempted, %ZR_in_doubt% in doubt"
if "%ZR_stop_reason%"=="login_refused" call :problem "the database refused the login: check LOGIN and PASS, and whether the account is locked or its password expired"
if "%ZR_stop_reason%"=="not_set_up" call :problem "the data source (DATABASE) or its ODBC driver is not set up for this account"
if "%ZR_stop_reason%"=="too_many_failures" call :problem "the run stopped after MAX_FAILURES failures in a row at the database"
if not "%STATUS%"=="0" if not "%STATUS%"=="2" if not "%STATUS%"=="4" call :problem "zubkimport ended with exit code %STATUS% (%ZR_stop_reason%): see its messages in the log"
if not "%ZR_input_changed%"=="no" call :problem "%INPUT% changed during the run: what came after the part the run read is in no reject file (zubkimport's message names the byte); let the terminal finish its export before the job starts"
if not "%ZR_reject_file_ok%"=="yes" call :problem "the reject file %ZR_reject_file% does not hold this run's records: do not use it"
if not "%ZR_malformed%"=="0" call :problem "%ZR_malformed% malformed records: they are never imported as they are; correct them in %INPUT%"
if %ZR_refused% GTR 0 goto refused_tonight
rem Only a run that got to every record proves a night without refusals.
if "%ZR_stop_reason%"=="none" del "%INPUT%.refused" 2>nul
goto decide
:refused_tonight
if not exist "%INPUT%.refused" goto refused_keep
set "LAST_REFUSED="
set /p LAST_REFUSED=<"%INPUT%.refused"
call :problem "%ZR_refused% records refused by the database, the second night in a row (last night %LAST_REFUSED%): correct them or the cause in the database"
:refused_keep
>"%INPUT%.refused" echo %ZR_refused%

:decide
if not defined REPORT_OK goto not_archived
call :file_state NOW
if "%NOW%"=="%FOUND%" goto still_as_found
set "ZR_input_changed=yes"
call :problem "%INPUT% changed during or after the run: it is not archived, so that what was added is not lost"
:still_as_found
if not "%STATUS%"=="0" goto not_archived
if not "%ZR_input_changed%"=="no" goto not_archived
del "%INPUT%.refused" 2>nul
if not exist "%INPUT%" goto no_input
if not exist "%ARCHIVE%" mkdir "%ARCHIVE%" 2>nul
set "TARGET=%ARCHIVE%\%INPUT%.%STAMP%"
if exist "%TARGET%" set "TARGET=%ARCHIVE%\%INPUT%.%STAMP%-%RANDOM%"
move /y "%INPUT%" "%TARGET%" >nul 2>&1
if errorlevel 1 goto archive_failed
if not exist "%TARGET%" goto archive_failed
call :log "imported; %INPUT% archived as %TARGET%"
goto finish

:no_input
call :log "no bookings file %INPUT%: nothing to import"
goto finish

:archive_failed
set "JOB_FAILED=1"
call :problem "every record was imported, but %INPUT% could not be moved into %ARCHIVE%"
call :hold "imported, but the archive move into %ARCHIVE% failed"
if errorlevel 1 goto hold_failed
call :problem "%INPUT% is held; move it into the archive by hand and delete %INPUT%.held"
goto finish

:not_archived
if not "%SKIP%"=="yes" goto hold_input
if defined PROBLEMS goto left_with_problems
call :warn "not every record of %INPUT% was imported (%SUMMARY%); it stays for the next run, which imports it again as a whole (SKIP_EXISTING)"
goto finish
:left_with_problems
call :problem "%INPUT% stays for the next run, which imports it again as a whole (SKIP_EXISTING)"
goto finish

:hold_input
if defined REPORT_OK call :problem "not every record was imported (%SUMMARY%)"
set "HOLD_REASON=the outcome of the run is unknown"
if defined REPORT_OK set "HOLD_REASON=not every record was imported"
call :hold "%HOLD_REASON%"
if errorlevel 1 goto hold_failed
call :problem "%INPUT% is held: what to do is in %INBOX%\%INPUT%.held (look up the records in doubt first)"
goto finish

:hold_failed
set "JOB_FAILED=1"
call :problem "and %INPUT%.held could not be written: move %INPUT% away by hand before the next run, or records are imported twice"
goto finish

:finish
if defined JOB_FAILED call :problem "the job could not do its part: it ends with exit code 3"
if defined PROBLEMS call :alert "%PROBLEMS%"
if defined JOB_FAILED exit /b 3
exit /b %STATUS%

:held_before
set "HELD_LINE="
set /p HELD_LINE=<"%INPUT%.held"
call :alert "%INPUT% is held after an earlier run (%HELD_LINE%); nothing imported. What to do is in %INBOX%\%INPUT%.held; delete it when done"
exit /b 2

:no_program
call :alert "the program %ZUBK_PROGRAM% is not there; nothing imported from %INPUT%. Install zubkimport (the ZIP unpacks into a folder zubkimport) or correct ZUBK_PROGRAM at the top of this file; exit code 3"
exit /b 3

:no_work
call :alert "no folder for the run's report under %TEMP%; nothing imported from %INPUT%, exit code 3"
exit /b 3

rem :check_report sets REPORT_OK when the report is whole, belongs to this run and agrees with
rem the exit code; REPORT_PROBLEM says what is wrong otherwise.
:check_report
set "REPORT_OK="
set "REPORT_PROBLEM=it wrote no report (it crashed, was ended, or is a version without --report)"
if not defined REPORT_FOUND exit /b 0
set "REPORT_PROBLEM=its report is incomplete"
for %%v in (exit_code records statements refused malformed not_attempted in_doubt reject_records) do (
    call :is_count ZR_%%v
    if errorlevel 1 exit /b 0
)
for %%v in (skip_existing input_changed reject_file_ok) do (
    call :is_yes_no ZR_%%v
    if errorlevel 1 exit /b 0
)
set "REASON_KNOWN="
for %%r in (none interrupted login_refused not_set_up server_unreachable too_many_failures no_answer unexpected_error input_unreadable settings arguments) do (
    if "%ZR_stop_reason%"=="%%r" set "REASON_KNOWN=1"
)
set "REPORT_PROBLEM=its report names the unknown stop reason %ZR_stop_reason%"
if not defined REASON_KNOWN exit /b 0
set "REPORT_PROBLEM=its report is about %ZR_input_file%, not %INBOX%\%INPUT%"
if /i not "%ZR_input_file%"=="%INBOX%\%INPUT%" exit /b 0
set "REPORT_PROBLEM=its report says exit code %ZR_exit_code%"
if not "%ZR_exit_code%"=="%STATUS%" exit /b 0
set "REPORT_OK=1"
exit /b 0

rem :file_state NAME sets NAME to the input file's size and time of change, or to "none".
:file_state
set "%1=none"
if exist "%INPUT%" for %%F in ("%INPUT%") do set "%1=%%~zF %%~tF"
exit /b 0

rem :is_count NAME succeeds when the variable NAME holds digits only. Each digit is taken out
rem in turn, as long as anything is left ("%%X:5=%%" of an empty X would give "5=").
:is_count
call set "VALUE=%%%1%%"
if not defined VALUE exit /b 1
for %%d in (0 1 2 3 4 5 6 7 8 9) do if defined VALUE call set "VALUE=%%VALUE:%%d=%%"
if defined VALUE exit /b 1
exit /b 0

rem :is_yes_no NAME succeeds when the variable NAME holds yes or no.
:is_yes_no
call set "VALUE=%%%1%%"
if "%VALUE%"=="yes" exit /b 0
if "%VALUE%"=="no" exit /b 0
exit /b 1

rem :problem "text" adds one more reason why a person must look at this run.
:problem
if defined PROBLEMS goto problem_more
set "PROBLEMS=%~1"
exit /b 0
:problem_more
set "PROBLEMS=%PROBLEMS%; %~1"
exit /b 0

rem :hold "reason" writes INPUT.held, which stops later runs on the input file, with what the
rem operator needs to go on; fails when it cannot be written.
:hold
>"%INPUT%.held" echo %DATE% %TIME%: %~1
if errorlevel 1 exit /b 1
if not exist "%INPUT%.held" exit /b 1
if defined REPORT_OK goto hold_report
>>"%INPUT%.held" echo zubkimport exit code %STATUS%, no usable report: what was imported is unknown
goto hold_how
:hold_report
>>"%INPUT%.held" echo zubkimport exit code %STATUS%, stop reason %ZR_stop_reason%; %ZR_records% records, %ZR_statements% statements sent, %ZR_refused% refused, %ZR_malformed% malformed, %ZR_not_attempted% not attempted, %ZR_in_doubt% in doubt
set "REJECT_NOTE=%ZR_reject_file%"
if not defined REJECT_NOTE set "REJECT_NOTE=none, REJECT_FILE not set"
>>"%INPUT%.held" echo reject file: %REJECT_NOTE%, %ZR_reject_records% records
if not "%ZR_reject_file_ok%"=="yes" >>"%INPUT%.held" echo The reject file does NOT hold this run's records: do not use it.
if "%STATUS%%ZR_input_changed%"=="0no" goto hold_imported
if "%ZR_statements%"=="0" goto hold_nothing_sent
:hold_how
>>"%INPUT%.held" echo To go on: 1. look up every record reported as "vielleicht doch uebernommen" (in doubt) in the table and delete those that are there from the reject file;
>>"%INPUT%.held" echo 2. if the file changed during the run, append what came after the byte zubkimport names to the reject file;
>>"%INPUT%.held" echo 3. move %INPUT% into the archive, put the reject file in its place and delete this file.
>>"%INPUT%.held" echo Without a usable reject file, take the records from the messages in the log (record number and byte offset).
exit /b 0
:hold_imported
>>"%INPUT%.held" echo Every record was imported. Move %INPUT% into the archive by hand, then delete this file.
exit /b 0
:hold_nothing_sent
>>"%INPUT%.held" echo No statement was sent: nothing of %INPUT% is in the table. Mend the cause, then delete this file; the next run imports the whole file.
exit /b 0

rem :log "text" adds a line to the log file. The redirection comes first so that a text ending
rem in a digit is not read as the number of the stream to redirect.
:log
>>"%LOG%" echo %DATE% %TIME% zubkimport-job: %~1
exit /b 0

rem :warn "text" adds a warning to the log file and the Application event log.
:warn
>>"%LOG%" echo %DATE% %TIME% zubkimport-job: WARNING: %~1
eventcreate /l APPLICATION /so zubkimport /t WARNING /id 401 /d "%~1" >nul 2>&1
exit /b 0

rem :alert "text" adds a line to the log file and an error to the Application event log.
:alert
>>"%LOG%" echo %DATE% %TIME% zubkimport-job: ERROR: %~1
>&2 echo zubkimport-job: %~1
eventcreate /l APPLICATION /so zubkimport /t ERROR /id 402 /d "%~1" >nul 2>&1
exit /b 0
