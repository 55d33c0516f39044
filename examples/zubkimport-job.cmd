@echo off
rem zubkimport-job.cmd - runs the scheduled job of zubkimport.exe on one bookings file, for
rem tasks set up for earlier releases that call this file. New tasks call zubkimport.exe
rem --job directly with the folders in their <Arguments> (see zubkimport-task.xml); the job's
rem rules (mark, run, archive, leave, hold, alert) are those of "zubkimport.exe --job --help".
rem
rem Called with arguments, it passes them to "zubkimport.exe --job" unchanged. Without, it uses
rem the folders set below. The import's output and the job's messages are appended to the log
rem file; alerts also go to the Application event log (source zubkimport) and to the program
rem that ZUBK_ALERT_COMMAND names. The exit code is the job's, which the Task Scheduler shows
rem as "Last Run Result".

setlocal EnableExtensions

set "ZUBK_PROGRAM=C:\Program Files\zubkimport\zubkimport.exe"
set "INBOX=D:\zubk\in"
set "INPUT=zutctrl.vexlo62p.txt"
set "ARCHIVE=D:\zubk\archive"
set "LOG=D:\zubk\log\zubkimport.log"
set "SECTION=VEXLO62P"
set "TERMINAL=ZutCtrl"

for %%L in ("%LOG%") do if not exist "%%~dpL" mkdir "%%~dpL"

if not exist "%ZUBK_PROGRAM%" goto no_program
if not "%~1"=="" goto with_arguments
"%ZUBK_PROGRAM%" --job --log "%LOG%" -s "%SECTION%" -t "%TERMINAL%" -a "%ARCHIVE%" "%INBOX%\%INPUT%"
exit /b %ERRORLEVEL%

:with_arguments
"%ZUBK_PROGRAM%" --job %*
exit /b %ERRORLEVEL%

:no_program
>>"%LOG%" echo %DATE% %TIME% zubkimport-job: ERROR: the program %ZUBK_PROGRAM% is not there; nothing imported. Install zubkimport (the ZIP unpacks into a folder zubkimport) or correct ZUBK_PROGRAM at the top of this file; exit code 3
eventcreate /l APPLICATION /so zubkimport /t ERROR /id 402 /d "the program %ZUBK_PROGRAM% is not there; nothing imported" >nul 2>&1
exit /b 3
