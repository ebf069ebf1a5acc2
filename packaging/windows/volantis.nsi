; The Windows installer (makensis, called by packaging/windows/pack.sh with VERSION, ARCH, SOURCE,
; OUTFILE and ICON defined): the game's folder into Program Files, a Start menu entry, an
; uninstaller that removes exactly what was installed and its Apps & features entry.
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

Name "Volantis"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
!if "${ARCH}" == "x86_64"
  InstallDir "$PROGRAMFILES64\Volantis"
!else
  InstallDir "$PROGRAMFILES\Volantis"
!endif
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "Volantis"
VIAddVersionKey "FileDescription" "Volantis installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "MIT licence, see LICENSE"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Volantis"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
!if "${ARCH}" == "x86_64"
  SetRegView 64
!endif
FunctionEnd

Function un.onInit
!if "${ARCH}" == "x86_64"
  SetRegView 64
!endif
FunctionEnd

Section "Volantis"
  SetOutPath "$INSTDIR"
  File /r "${SOURCE}/*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  SetShellVarContext all
  CreateShortCut "$SMPROGRAMS\Volantis.lnk" "$INSTDIR\volantis.exe" "" "$INSTDIR\volantis.exe" 0
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Volantis"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\volantis.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The player's settings, state and screenshots are theirs: an uninstall leaves them.
Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Volantis.lnk"
  RMDir /r "$INSTDIR\licences"
  Delete "$INSTDIR\*.exe"
  Delete "$INSTDIR\*.dll"
  Delete "$INSTDIR\ms_sans_serif.ttf"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\LICENSE"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
