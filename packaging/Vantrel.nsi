; The Vantrel installer, made by package.sh:
;   makensis -DSTAGE_DIR=<folder with the files to install> -DOUT_FILE=<setup.exe>
;            -DVERSION_TEXT=2.04 -DFILE_VERSION=2.4.0.0 [-DSIGN_COMMAND=<sign.sh>]
;            [-DPLUGIN_DIR=<folder with the NSIS plug-ins to unpack>]
; with absolute paths. SIGN_COMMAND signs the uninstaller and the installer;
; PLUGIN_DIR holds signed copies of the plug-ins, which take the place of
; NSIS's own unsigned ones.
; A 64-bit installer for a 64-bit program: it also runs where only 64-bit
; Windows programs can run, as under a 64-bit-only Wine.
Target amd64-unicode
!ifndef STAGE_DIR | OUT_FILE | VERSION_TEXT | FILE_VERSION
  !error "define STAGE_DIR, OUT_FILE, VERSION_TEXT and FILE_VERSION"
!endif
; makensis works in the folder of this script.
!define ROOT ".."
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel"
; Held by Vantrel.exe and vantrel-cli.exe while they run (src/running/RunningMark.h).
!define RUNNING_MUTEX "Global\VantrelRunning"
!define SYNCHRONIZE 0x00100000
!define ERROR_ACCESS_DENIED 5
; The system's environment, which every user's console reads.
!define ENVIRONMENT_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
!define SMTO_ABORTIFHUNG 0x0002
; Per window that answers slowly; a hung one is skipped at once.
!define BROADCAST_TIMEOUT_MS 1000
; Each user's own Documents folder, read when a shortcut starts the program:
; the shortcuts are every user's, so no installing user's path will do.
!define START_FOLDER "%USERPROFILE%\Documents"

Name "Vantrel ${VERSION_TEXT}"
OutFile "${OUT_FILE}"
InstallDir "$PROGRAMFILES64\Vantrel"
; An upgrade goes into the folder of the earlier install; /D= still wins.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!ifdef PLUGIN_DIR
  !addplugindir /amd64-unicode "${PLUGIN_DIR}"
!endif
!ifdef SIGN_COMMAND
  !uninstfinalize '"${SIGN_COMMAND}" "%1"' = 0
  !finalize '"${SIGN_COMMAND}" "%1"' = 0
!endif

VIProductVersion ${FILE_VERSION}
VIFileVersion ${FILE_VERSION}
VIAddVersionKey /LANG=1033 ProductName "Vantrel"
VIAddVersionKey /LANG=1033 ProductVersion "${FILE_VERSION}"
VIAddVersionKey /LANG=1033 FileVersion "${FILE_VERSION}"
VIAddVersionKey /LANG=1033 FileDescription "Vantrel ${VERSION_TEXT} setup"
VIAddVersionKey /LANG=1033 CompanyName "The Vantrel developers"
VIAddVersionKey /LANG=1033 LegalCopyright "MIT License"

!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "Sections.nsh"
!include "WinMessages.nsh"
!include "MUI2.nsh"
!define MUI_ICON "${ROOT}/res/Vantrel.ico"
!define MUI_UNICON "${ROOT}/res/Vantrel.ico"
!insertmacro MUI_PAGE_LICENSE "${STAGE_DIR}/LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Windows keeps the file of a running program locked, so an install or an
; uninstall would stop half-way. The user closes Vantrel or cancels; in
; silent mode the answer is Cancel and the exit status is 2. A check that
; cannot run fails closed: a plug-in that Windows refuses to load (Smart App
; Control refuses unsigned ones) sets the error flag, leaves $0 as it is and
; its own argument on the stack, where the last error would have been.
!macro DEFINE_WAIT_UNTIL_CLOSED un
Function ${un}WaitUntilClosed
  retry:
    StrCpy $0 "unchecked"
    ClearErrors
    System::Call 'kernel32::OpenMutexW(i ${SYNCHRONIZE}, i 0, w "${RUNNING_MUTEX}") p .r0 ?e'
    Pop $1
    ${If} ${Errors}
    ${OrIf} $0 == "unchecked"
    ${OrIf} $0 == "error"
      MessageBox MB_RETRYCANCEL|MB_ICONSTOP \
        "Could not check whether Vantrel is running. Close Vantrel and every vantrel-cli, then press Retry." \
        /SD IDCANCEL IDRETRY retry
      Abort "Could not check whether Vantrel is running: nothing was changed."
    ${EndIf}
    ; A mutex of another user that we may not open is there all the same.
    ${If} $0 P= 0
    ${AndIf} $1 <> ${ERROR_ACCESS_DENIED}
      Return
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r0)'
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "Vantrel is running. Close Vantrel and every vantrel-cli, then press Retry." \
      /SD IDCANCEL IDRETRY retry
    Abort "Vantrel is running: nothing was changed."
FunctionEnd
!macroend
!insertmacro DEFINE_WAIT_UNTIL_CLOSED ""
!insertmacro DEFINE_WAIT_UNTIL_CLOSED "un."

; Tells the running programs, Explorer among them, that the environment has
; changed, so that a console started from it finds the new PATH. A hung
; window is passed over at once, a slow one after BROADCAST_TIMEOUT_MS.
!macro DEFINE_ANNOUNCE_ENVIRONMENT un
Function ${un}AnnounceEnvironment
  System::Call 'user32::SendMessageTimeoutW(p ${HWND_BROADCAST}, i ${WM_SETTINGCHANGE}, p 0, w "Environment", i ${SMTO_ABORTIFHUNG}, i ${BROADCAST_TIMEOUT_MS}, p 0)'
FunctionEnd
!macroend
!insertmacro DEFINE_ANNOUNCE_ENVIRONMENT ""
!insertmacro DEFINE_ANNOUNCE_ENVIRONMENT "un."

; The system PATH is changed by vantrel-path.exe (src/setup/SystemPath.cpp),
; unpacked for the moment: NSIS strings hold NSIS_MAX_STRLEN (1024)
; characters, and a PATH cut to that would lose entries if it were written
; back. Sets $0 to its exit status: 0 changed, 1 nothing to change, 2 (or
; "error" when it could not start) failed.
!macro DEFINE_CHANGE_SYSTEM_PATH un
Function ${un}ChangeSystemPath
  Exch $1 ; the folder
  Exch
  Exch $2 ; add or remove
  InitPluginsDir
  File "/oname=$PLUGINSDIR\vantrel-path.exe" "${STAGE_DIR}/vantrel-path.exe"
  ClearErrors
  ExecWait '"$PLUGINSDIR\vantrel-path.exe" $2 "$1"' $0
  ${If} ${Errors}
    StrCpy $0 "error"
  ${EndIf}
  Delete "$PLUGINSDIR\vantrel-path.exe"
  Pop $2
  Pop $1
FunctionEnd
!macroend
!insertmacro DEFINE_CHANGE_SYSTEM_PATH ""
!insertmacro DEFINE_CHANGE_SYSTEM_PATH "un."

; An entry that is there already stays as it was and is not the installer's
; to remove; one it adds is recorded for the uninstaller as PathEntry.
Function AddToSystemPath
  Push "add"
  Push "$INSTDIR"
  Call ChangeSystemPath
  ${If} $0 == 0
    WriteRegStr HKLM "${UNINSTALL_KEY}" "PathEntry" "$INSTDIR"
    Call AnnounceEnvironment
  ${ElseIf} $0 != 1
    MessageBox MB_ICONEXCLAMATION "The installer could not change the system PATH: add $INSTDIR to it by hand." /SD IDOK
  ${EndIf}
FunctionEnd

; Takes out the entry the installer added, the rest as it was.
!macro DEFINE_REMOVE_FROM_SYSTEM_PATH un
Function ${un}RemoveFromSystemPath
  ClearErrors
  ReadRegStr $4 HKLM "${UNINSTALL_KEY}" "PathEntry"
  ${If} ${Errors}
  ${OrIf} $4 == ""
    Return
  ${EndIf}
  Push "remove"
  Push $4
  Call ${un}ChangeSystemPath
  ${If} $0 == 0
    Call ${un}AnnounceEnvironment
  ${EndIf}
  ${If} $0 == 0
  ${OrIf} $0 == 1
    DeleteRegValue HKLM "${UNINSTALL_KEY}" "PathEntry"
  ${EndIf}
FunctionEnd
!macroend
!insertmacro DEFINE_REMOVE_FROM_SYSTEM_PATH ""
!insertmacro DEFINE_REMOVE_FROM_SYSTEM_PATH "un."

; Takes out the Send to shortcut an earlier install recorded.
!macro DEFINE_REMOVE_SEND_TO un
Function ${un}RemoveSendTo
  ClearErrors
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "SendToShortcut"
  ${IfNot} ${Errors}
  ${AndIf} $0 != ""
    Delete $0
  ${EndIf}
  DeleteRegValue HKLM "${UNINSTALL_KEY}" "SendToShortcut"
FunctionEnd
!macroend
!insertmacro DEFINE_REMOVE_SEND_TO ""
!insertmacro DEFINE_REMOVE_SEND_TO "un."

; A shortcut's working folder is $OUTDIR (CreateShortcut). StrCpy sets it
; without SetOutPath, which would make a folder of the unexpanded name.
!macro CREATE_PROGRAM_SHORTCUT LINK
  StrCpy $OUTDIR "${START_FOLDER}"
  CreateShortcut "${LINK}" "$INSTDIR\Vantrel.exe" "" "$INSTDIR\Vantrel.exe" 0
  StrCpy $OUTDIR "$INSTDIR"
!macroend

Section "Vantrel" SectionProgram
  SectionIn RO
  Call WaitUntilClosed
  SetOutPath "$INSTDIR"
  File "${STAGE_DIR}/Vantrel.exe"
  File "${STAGE_DIR}/vantrel-cli.exe"
  File "${STAGE_DIR}/README.txt"
  File "${STAGE_DIR}/LICENSE.txt"
  File "${STAGE_DIR}/THIRD-PARTY-NOTICES.txt"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  !insertmacro CREATE_PROGRAM_SHORTCUT "$SMPROGRAMS\Vantrel.lnk"

  ; One version, as the programs show it.
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Vantrel ${VERSION_TEXT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION_TEXT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Vantrel developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Vantrel.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ; In KiB, as Programs and Features shows it.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section /o "vantrel-cli on the PATH" SectionPath
  Call AddToSystemPath
SectionEnd

; Sets $0 to the Send To folder of the user signed in to this session, whose
; Explorer runs the desktop. With over-the-shoulder elevation the installer
; runs as the administrator who typed the password, and $SENDTO is that
; administrator's; the person who ticked the component would never see it.
; SHGetKnownFolderPath takes that user's token, opened with TOKEN_QUERY,
; TOKEN_IMPERSONATE and TOKEN_DUPLICATE (learn.microsoft.com,
; SHGetKnownFolderPath); the user's registry hive is loaded while they are
; signed in. $SENDTO where there is no desktop shell (a script, a service).
!define FOLDERID_SENDTO "{8983036C-27C0-404B-8F08-102D10DCFD74}"
!define PROCESS_QUERY_LIMITED_INFORMATION 0x1000
!define TOKEN_QUERY_IMPERSONATE_DUPLICATE 0x000E
Function SessionUserSendTo
  StrCpy $0 "$SENDTO"
  System::Call 'user32::GetShellWindow() p .r1'
  ${If} $1 P= 0
    Return
  ${EndIf}
  System::Call 'user32::GetWindowThreadProcessId(p r1, *i .r2)'
  System::Call 'kernel32::OpenProcess(i ${PROCESS_QUERY_LIMITED_INFORMATION}, i 0, i r2) p .r3'
  ${If} $3 P= 0
    Return
  ${EndIf}
  System::Call 'advapi32::OpenProcessToken(p r3, i ${TOKEN_QUERY_IMPERSONATE_DUPLICATE}, *p .r4) i .r5'
  System::Call 'kernel32::CloseHandle(p r3)'
  ${If} $5 = 0
    Return
  ${EndIf}
  System::Call 'shell32::SHGetKnownFolderPath(g "${FOLDERID_SENDTO}", i 0, p r4, *p .r6) i .r7'
  System::Call 'kernel32::CloseHandle(p r4)'
  ${If} $7 = 0
    System::Call 'kernel32::lstrcpynW(w .r0, p r6, i ${NSIS_MAX_STRLEN})'
  ${EndIf}
  System::Call 'ole32::CoTaskMemFree(p r6)'
FunctionEnd

; Send to is a folder of each user's own: the signed-in user's, recorded for
; the uninstaller, which may run as another. An earlier install's shortcut,
; perhaps another user's, goes first.
Section /o "Vantrel in the Send to menu" SectionSendTo
  Call RemoveSendTo
  Call SessionUserSendTo
  !insertmacro CREATE_PROGRAM_SHORTCUT "$0\Vantrel.lnk"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "SendToShortcut" "$0\Vantrel.lnk"
SectionEnd

; An upgrade whose components page had a component of the earlier install
; unticked takes it out.
Section "-Unticked components"
  ${IfNot} ${SectionIsSelected} ${SectionPath}
    Call RemoveFromSystemPath
  ${EndIf}
  ${IfNot} ${SectionIsSelected} ${SectionSendTo}
    Call RemoveSendTo
  ${EndIf}
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionProgram} "Vantrel.exe, the console tool vantrel-cli.exe and a Start-menu entry."
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionPath} "Adds the install folder to the system PATH, so that a new console of every user finds vantrel-cli."
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionSendTo} "Adds Vantrel to Explorer's Send to menu: the logs selected there are cleaned as one batch."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; The shortcut goes to every user's Start menu, the uninstall entry to the
; 64-bit view, as for a 64-bit program in Program Files. /ADDTOPATH and
; /SENDTO on the command line tick their components, also in silent mode.
!macro TICK_IF_ASKED OPTION SECTION
  ClearErrors
  ${GetOptions} $0 "${OPTION}" $1
  ${IfNot} ${Errors}
    SectionSetFlags ${SECTION} ${SF_SELECTED}
  ${EndIf}
!macroend
; An upgrade's page starts from what the earlier install recorded.
!macro TICK_IF_RECORDED VALUE SECTION
  ClearErrors
  ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "${VALUE}"
  ${IfNot} ${Errors}
  ${AndIf} $1 != ""
    SectionSetFlags ${SECTION} ${SF_SELECTED}
  ${EndIf}
!macroend
Function .onInit
  SetShellVarContext all
  SetRegView 64
  !insertmacro TICK_IF_RECORDED "PathEntry" ${SectionPath}
  !insertmacro TICK_IF_RECORDED "SendToShortcut" ${SectionSendTo}
  ${GetParameters} $0
  !insertmacro TICK_IF_ASKED "/ADDTOPATH" ${SectionPath}
  !insertmacro TICK_IF_ASKED "/SENDTO" ${SectionSendTo}
FunctionEnd

Function un.onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

; Removes what the installer put there, and the program's own settings file
; in the install folder; the per-user one in %APPDATA% stays.
Section "Uninstall"
  Call un.WaitUntilClosed
  Delete "$SMPROGRAMS\Vantrel.lnk"
  Call un.RemoveSendTo
  Delete "$INSTDIR\Vantrel.exe"
  Delete "$INSTDIR\vantrel-cli.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
  Delete "$INSTDIR\Vantrel.ini"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  Call un.RemoveFromSystemPath
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
