; The Vantrel installer. makensis -DBIN_DIR=<folder with both .exe> -DOUT_FILE=<setup.exe>, both absolute.
; A 64-bit installer for a 64-bit program: it also runs where only 64-bit
; Windows programs can run, as under a 64-bit-only Wine.
Target amd64-unicode
!ifndef BIN_DIR | OUT_FILE
  !error "define BIN_DIR and OUT_FILE"
!endif
; makensis works in the folder of this script.
!define ROOT ".."
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel"

Name "Vantrel 2.04"
OutFile "${OUT_FILE}"
InstallDir "$PROGRAMFILES64\Vantrel"
RequestExecutionLevel admin
SetCompressor /SOLID lzma

VIProductVersion 2.4.0.0
VIFileVersion 2.4.0.0
VIAddVersionKey /LANG=1033 ProductName "Vantrel"
VIAddVersionKey /LANG=1033 ProductVersion "2.4.0.0"
VIAddVersionKey /LANG=1033 FileVersion "2.4.0.0"
VIAddVersionKey /LANG=1033 FileDescription "Vantrel 2.04 setup"
VIAddVersionKey /LANG=1033 CompanyName "The Vantrel developers"
VIAddVersionKey /LANG=1033 LegalCopyright "MIT License"

!include "MUI2.nsh"
!define MUI_ICON "${ROOT}/res/Vantrel.ico"
!define MUI_UNICON "${ROOT}/res/Vantrel.ico"
!insertmacro MUI_PAGE_LICENSE "${ROOT}/LICENSE"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The shortcut goes to every user's Start menu, the uninstall entry to the
; 64-bit view, as for a 64-bit program in Program Files.
Function .onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

Function un.onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

Section "Vantrel"
  SetOutPath "$INSTDIR"
  File "${BIN_DIR}/Vantrel.exe"
  File "${BIN_DIR}/vantrel-cli.exe"
  File "/oname=README.txt" "${ROOT}/packaging/README.txt"
  File "/oname=LICENSE.txt" "${ROOT}/LICENSE"
  File "/oname=THIRD-PARTY-NOTICES.txt" "${ROOT}/packaging/THIRD-PARTY-NOTICES.txt"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Vantrel.lnk" "$INSTDIR\Vantrel.exe" "" "$INSTDIR\Vantrel.exe" 0

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Vantrel 2.04"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "2.4.0.0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Vantrel developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Vantrel.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Removes only what the installer put there: a settings file left in the
; folder, or the per-user one, stays.
Section "Uninstall"
  Delete "$SMPROGRAMS\Vantrel.lnk"
  Delete "$INSTDIR\Vantrel.exe"
  Delete "$INSTDIR\vantrel-cli.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
