; The Vantrel installer, made by package.sh:
;   makensis -DSTAGE_DIR=<folder with the files to install> -DOUT_FILE=<setup.exe>
;            -DVERSION_TEXT=2.04 -DFILE_VERSION=2.4.0.0 [-DSIGN_COMMAND=<sign.sh>]
; with absolute paths. SIGN_COMMAND signs the uninstaller and the installer.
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

Name "Vantrel ${VERSION_TEXT}"
OutFile "${OUT_FILE}"
InstallDir "$PROGRAMFILES64\Vantrel"
; An upgrade goes into the folder of the earlier install; /D= still wins.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
SetCompressor /SOLID lzma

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
!include "WordFunc.nsh"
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
; silent mode the answer is Cancel and the exit status is 2.
!macro DEFINE_WAIT_UNTIL_CLOSED un
Function ${un}WaitUntilClosed
  retry:
    System::Call 'kernel32::OpenMutexW(i ${SYNCHRONIZE}, i 0, w "${RUNNING_MUTEX}") p .r0 ?e'
    Pop $1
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

; Reads the user's PATH as stored into $0 and sets $1 to "whole", "missing"
; or "unreadable". NSIS strings hold NSIS_MAX_STRLEN characters: a longer
; PATH, cut to that, would lose entries if it were written back, so it is
; "unreadable", as is one that is not text. PATH_LIMIT leaves room for the
; ";" that the callers put on both sides.
!define /math PATH_LIMIT ${NSIS_MAX_STRLEN} - 3
!macro DEFINE_READ_USER_PATH un
Function ${un}ReadUserPath
  ClearErrors
  ReadRegStr $0 HKCU "Environment" "Path"
  ${IfNot} ${Errors}
    StrLen $1 $0
    ${If} $1 > ${PATH_LIMIT}
      StrCpy $1 "unreadable"
    ${Else}
      StrCpy $1 "whole"
    ${EndIf}
    Return
  ${EndIf}
  StrCpy $0 ""
  StrCpy $1 "missing"
  StrCpy $2 0
  ${Do}
    EnumRegValue $3 HKCU "Environment" $2
    ${If} $3 == "Path"
      StrCpy $1 "unreadable"
    ${EndIf}
    IntOp $2 $2 + 1
  ${LoopUntil} $3 == ""
FunctionEnd
!macroend
!insertmacro DEFINE_READ_USER_PATH ""
!insertmacro DEFINE_READ_USER_PATH "un."

Function AddToUserPath
  Call ReadUserPath
  ${If} $1 != "unreadable"
    ${WordReplace} ";$0;" ";$INSTDIR;" ";" "+" $2
    ${If} $2 != ";$0;"
      Return
    ${EndIf}
    ${If} $0 == ""
      StrCpy $2 "$INSTDIR"
    ${Else}
      StrCpy $2 "$0;$INSTDIR"
    ${EndIf}
    StrLen $3 $2
    ${If} $3 <= ${PATH_LIMIT}
      WriteRegExpandStr HKCU "Environment" "Path" $2
      SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
      Return
    ${EndIf}
  ${EndIf}
  MessageBox MB_ICONEXCLAMATION "Your PATH is too long for the installer to change it safely: add $INSTDIR to it by hand." /SD IDOK
FunctionEnd

; Takes out the install folder wherever it stands, the rest as it was.
Function un.RemoveFromUserPath
  Call un.ReadUserPath
  ${If} $1 != "whole"
    Return
  ${EndIf}
  ${un.WordReplace} ";$0;" ";$INSTDIR;" ";" "+" $2
  ${If} $2 == ";$0;"
    Return
  ${EndIf}
  StrCpy $2 $2 "" 1
  StrCpy $2 $2 -1
  ${If} $2 == ""
    DeleteRegValue HKCU "Environment" "Path"
  ${Else}
    WriteRegExpandStr HKCU "Environment" "Path" $2
  ${EndIf}
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
FunctionEnd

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
  CreateShortcut "$SMPROGRAMS\Vantrel.lnk" "$INSTDIR\Vantrel.exe" "" "$INSTDIR\Vantrel.exe" 0

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Vantrel ${VERSION_TEXT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${FILE_VERSION}"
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
  Call AddToUserPath
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionProgram} "Vantrel.exe, the console tool vantrel-cli.exe and a Start-menu entry."
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionPath} "Adds the install folder to your PATH, so that a new console finds vantrel-cli."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; The shortcut goes to every user's Start menu, the uninstall entry to the
; 64-bit view, as for a 64-bit program in Program Files. /ADDTOPATH on the
; command line ticks the PATH component, also in silent mode.
Function .onInit
  SetShellVarContext all
  SetRegView 64
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/ADDTOPATH" $1
  ${IfNot} ${Errors}
    SectionSetFlags ${SectionPath} ${SF_SELECTED}
  ${EndIf}
FunctionEnd

Function un.onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

; Removes only what the installer put there: a settings file left in the
; folder, or the per-user one, stays.
Section "Uninstall"
  Call un.WaitUntilClosed
  Delete "$SMPROGRAMS\Vantrel.lnk"
  Delete "$INSTDIR\Vantrel.exe"
  Delete "$INSTDIR\vantrel-cli.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  Call un.RemoveFromUserPath
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
