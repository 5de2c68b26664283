; The larkbox installer for Windows players (makensis, from Debian's nsis package):
; larkbox.exe into the player's own programs folder, a Start menu entry, and an
; uninstaller that Windows lists under its installed programs. It needs no
; administrator rights. scripts/package-windows.sh builds it:
;
;   makensis -DPROGRAM=<larkbox.exe> -DICON=<larkbox.ico> -DOUTFILE=<setup.exe> larkbox.nsi
; A 64-bit installer, as larkbox.exe is a 64-bit program; UTF-16 throughout.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!ifndef VERSION
  !define VERSION "1.0"
!endif
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\larkbox"
!define SHORTCUT "$SMPROGRAMS\云雀盒.lnk"

Name "云雀盒 (larkbox) ${VERSION}"
Caption "云雀盒 ${VERSION} 安装"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\larkbox"
Icon "${ICON}"
UninstallIcon "${ICON}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=2052 "ProductName" "larkbox 云雀盒"
VIAddVersionKey /LANG=2052 "FileDescription" "云雀盒 (larkbox) 安装程序"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "larkbox"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles
LoadLanguageFile "${NSISDIR}\Contrib\Language files\SimpChinese.nlf"

Section "larkbox"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "/oname=larkbox.exe" "${PROGRAM}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "${SHORTCUT}" "$INSTDIR\larkbox.exe" "" "$INSTDIR\larkbox.exe" 0
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "云雀盒 (larkbox)"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\larkbox.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "larkbox"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "${SHORTCUT}"
  Delete "$INSTDIR\larkbox.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
