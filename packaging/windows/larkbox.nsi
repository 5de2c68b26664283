; The larkbox installer for Windows players (makensis, from Debian's nsis package):
; larkbox.exe into the player's own programs folder, a Start menu entry, and an
; uninstaller that Windows lists under its installed programs, with its size. It needs
; no administrator rights. The uninstaller removes the program; the player's own files
; (the settings file with the API key, the preset backup) only when the player says so.
; scripts/package-windows.sh builds it:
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
; The player's own files, where larkbox keeps them (the roaming and the local
; application-data folders of the user, as SetShellVarContext current gives them).
!define SETTINGS_FOLDER "$APPDATA\larkbox"
!define SETTINGS_FILE "${SETTINGS_FOLDER}\larkbox.ini"
!define DATA_FOLDER "$LOCALAPPDATA\larkbox"
!define BACKUP_FOLDER "${DATA_FOLDER}\preset-backup"

!include "FileFunc.nsh"
!include "LogicLib.nsh"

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
  ; The size Windows shows among the installed programs, in KiB: what is installed.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "${SHORTCUT}"
  Delete "$INSTDIR\larkbox.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  Call un.ProgramCaches
  Call un.PlayersFiles
SectionEnd

; Puts 1 into the variable when the path is a link (a reparse point: a junction or a
; symbolic link), else 0; nothing is removed through a link.
!macro IsLink path variable
  System::Call 'kernel32::GetFileAttributesW(w "${path}") i .s'
  Pop ${variable}
  ${If} ${variable} = -1
    StrCpy ${variable} 0
  ${Else}
    IntOp ${variable} ${variable} & 0x400
  ${EndIf}
!macroend

; What the program keeps for itself in its data folder goes with it, never through a
; link: its pictures as drawn at each size it was shown at, and the look-ups' caches.
; Nothing of them is the player's.
Function un.ProgramCaches
  !insertmacro IsLink "${DATA_FOLDER}" $0
  ${If} $0 = 0
    Delete "${DATA_FOLDER}\drawn-pictures-*.bin"
    Delete "${DATA_FOLDER}\match-summaries.txt"
    Delete "${DATA_FOLDER}\seasons.txt"
    RMDir "${DATA_FOLDER}"
  ${EndIf}
FunctionEnd

; The settings file holds the player's API key, and the preset backup may be the only
; copy of the player's own game settings: both are removed only when the player
; answers 是. 否 is the default, and a silent uninstall (/S) takes it; the player is
; told where the files are kept.
Function un.PlayersFiles
  ${IfNot} ${FileExists} "${SETTINGS_FILE}"
  ${AndIfNot} ${FileExists} "${BACKUP_FOLDER}\*.*"
    Return
  ${EndIf}
  MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 \
    "是否同时删除您的设置文件和画质方案备份？$\r$\n$\r$\n设置文件（含您的 API 密钥）：$\r$\n${SETTINGS_FILE}$\r$\n$\r$\n画质方案备份（可能是您原来游戏设置的唯一副本）：$\r$\n${BACKUP_FOLDER}" \
    /SD IDNO IDYES remove
  DetailPrint "已保留设置文件：${SETTINGS_FILE}"
  DetailPrint "已保留画质方案备份：${BACKUP_FOLDER}"
  MessageBox MB_OK|MB_ICONINFORMATION \
    "您的设置文件和画质方案备份已保留：$\r$\n${SETTINGS_FILE}$\r$\n${BACKUP_FOLDER}" /SD IDOK
  Return
remove:
  Delete "${SETTINGS_FILE}"
  RMDir "${SETTINGS_FOLDER}"
  ; The backup's files (list.txt and the copies in files\), never through a link, and
  ; the folders once they are empty.
  !insertmacro IsLink "${BACKUP_FOLDER}" $0
  !insertmacro IsLink "${BACKUP_FOLDER}\files" $1
  ${If} $0 = 0
  ${AndIf} $1 = 0
    Delete "${BACKUP_FOLDER}\files\*.*"
    RMDir "${BACKUP_FOLDER}\files"
    Delete "${BACKUP_FOLDER}\*.*"
    RMDir "${BACKUP_FOLDER}"
    RMDir "${DATA_FOLDER}"
  ${EndIf}
  ${If} ${FileExists} "${SETTINGS_FILE}"
  ${OrIf} ${FileExists} "${BACKUP_FOLDER}\*.*"
    MessageBox MB_OK|MB_ICONEXCLAMATION \
      "未能全部删除，以下文件仍然保留：$\r$\n${SETTINGS_FILE}$\r$\n${BACKUP_FOLDER}" /SD IDOK
  ${EndIf}
FunctionEnd
