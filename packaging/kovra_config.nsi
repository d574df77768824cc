; The Windows installer of KOVRA Config, built on Linux:
;   makensis -DVERSION=1.0.0 -DPROGRAM=KOVRA_Config.exe -DOUTFILE=setup.exe
;            -DLICENSE=LICENSE [-DICON=kovra.ico] [-DSIGN=kovra_sign.sh]
;            kovra_config.nsi
; It installs the program for all users, adds a Start-menu entry for the
; dialog and ends with the program's first-run registration. /S installs
; without a window; see FirstRun for what that does when no client is found.
; /AXAPTA_CLIENT=<path of ax32.exe> registers that client instead, whatever
; the client's own registration says. The setup ends with 0, or with 1603
; when the registration that it tried failed, or when it refused to install:
; the Windows Installer package is installed, a newer setup is, or the older
; setup in another folder could not be removed.

!ifndef VERSION | PROGRAM | OUTFILE | LICENSE
  !error "define VERSION, PROGRAM, OUTFILE and LICENSE"
!endif

Unicode true
!include LogicLib.nsh
!include FileFunc.nsh
!include WordFunc.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\KOVRA Config"
; The program's own file type, and the served product's that it reads.
!define FILE_TYPE "Axapta.Dravelo.AXCFile"
!define SERVED_COMMAND_KEY "Axapta.AXCFile\shell\open\command"
!define COMMAND_KEY "${FILE_TYPE}\shell\open\command"
; Where both installers note the installed program, its folder and its
; version, for scripts that run it and for deployment tools' detection.
!define PROGRAM_KEY "Software\KOVRA Config"
; The program's event-log source: its texts are in the program's message
; table.
!define EVENT_SOURCE_KEY "SYSTEM\CurrentControlSet\Services\EventLog\Application\KOVRA Config"
; One publisher name everywhere: the program's version resource, the
; package's Manufacturer and this setup's entry.
!define PUBLISHER "KOVRA Config"
!searchparse /noerrors "${VERSION}" "" VERSION_MAJOR "." VERSION_MINOR "."
; The Windows Installer package's UpgradeCode (kovra_config.wxs).
!define MSI_UPGRADE_CODE "{7A660EC8-BC58-4B35-9985-D05A9396554B}"
; Windows Installer's "fatal error during installation", which deployment
; tools count as a failed install, as they do for the package.
!define FAILED 1603

Name "KOVRA Config"
OutFile "${OUTFILE}"
; A 32-bit program: the 32-bit Program Files.
InstallDir "$PROGRAMFILES\KOVRA Config"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
; The registration goes to HKEY_CLASSES_ROOT for every user, that is to
; HKLM\Software\Classes, which takes an administrator.
RequestExecutionLevel admin
SetCompressor /SOLID lzma
; The files keep no time of their own: the same sources give the same setup.
SetDateSave off
!ifdef SIGN
  ; Authenticode with the build's certificate: the uninstaller before it is
  ; packed into the setup, then the setup itself.
  !uninstfinalize 'sh "${SIGN}" "%1"' = 0
  !finalize 'sh "${SIGN}" "%1"' = 0
!endif
!ifdef ICON
  ; The program's own icon, for the installer and the uninstaller alike.
  Icon "${ICON}"
  UninstallIcon "${ICON}"
!endif

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "KOVRA Config"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "KOVRA Config setup"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 The KOVRA Config developers, MIT License"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Var Command
Var Rest
Var Index
Var Char
Var Client
Var KeptClient

; The package installs the same program into the same folder with the same
; menu entry, and this setup's uninstall would take the package's program
; and registration away while Windows Installer still counts it installed.
Function .onInit
  System::Call 'msi::MsiEnumRelatedProductsW(w "${MSI_UPGRADE_CODE}", i 0, i 0, w .r1) i .r0'
  ${If} $0 == 0
    MessageBox MB_OK|MB_ICONSTOP "KOVRA Config is installed by its Windows Installer package. Uninstall it first (Add/Remove Programs, or msiexec /x), then run this setup." /SD IDOK
    SetErrorLevel ${FAILED}
    Abort
  ${EndIf}
  ; Every setup's entry names its version; an older one is replaced, the
  ; same one installed again, a newer one kept.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "DisplayVersion"
  ${If} $0 != ""
    ${VersionCompare} "$0" "${VERSION}" $1
    ${If} $1 == 1
      MessageBox MB_OK|MB_ICONSTOP "A newer version of KOVRA Config ($0) is already installed. Uninstall it first to install ${VERSION}." /SD IDOK
      SetErrorLevel ${FAILED}
      Abort
    ${EndIf}
  ${EndIf}
FunctionEnd

; An earlier setup in another folder is removed by its own uninstaller,
; waited for, so that no program, licence or uninstaller stays behind
; without an entry. Its uninstall takes the registration away: the client
; path of ours, when it is text, is written back for the first run to keep.
Function RemoveSetupElsewhere
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == ""
  ${OrIf} $0 == $INSTDIR
  ${OrIfNot} ${FileExists} "$0\uninstall.exe"
    Return
  ${EndIf}
  ClearErrors
  ReadRegStr $KeptClient HKCR "${COMMAND_KEY}" "ax32.exe"
  ${IfThen} ${Errors} ${|} StrCpy $KeptClient "" ${|}
  DetailPrint "Removing KOVRA Config from $0"
  StrCpy $1 ""
  ClearErrors
  ExecWait '"$0\uninstall.exe" /S _?=$0' $1
  ${If} ${Errors}
  ${OrIf} $1 != 0
    MessageBox MB_OK|MB_ICONSTOP "KOVRA Config in $0 could not be removed (exit code $1). Close KOVRA Config, then run this setup again." /SD IDOK
    SetErrorLevel ${FAILED}
    Abort
  ${EndIf}
  ; Run in place, the uninstaller cannot delete itself.
  Delete "$0\uninstall.exe"
  RMDir "$0"
  ${If} $KeptClient != ""
    WriteRegStr HKCR "${COMMAND_KEY}" "ax32.exe" $KeptClient
  ${EndIf}
FunctionEnd

Section "KOVRA Config"
  SetShellVarContext all
  Call RemoveSetupElsewhere
  SetOutPath "$INSTDIR"
  File "/oname=KOVRA_Config.exe" "${PROGRAM}"
  File "/oname=LICENSE.txt" "${LICENSE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\KOVRA Config.lnk" "$INSTDIR\KOVRA_Config.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "KOVRA Config"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "VersionMajor" ${VERSION_MAJOR}
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "VersionMinor" ${VERSION_MINOR}
  ; In KB, as Add/Remove Programs shows it.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\KOVRA_Config.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  ; The uninstaller started as it is copies itself away and returns at once;
  ; with _?= it runs in place and returns when its work is done (see
  ; StartCleanup for the uninstaller itself and the folder).
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR'
  ; A reserved domain until the project has one of its own: it can belong
  ; to nobody else.
  WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "https://kovra-config.example.org/"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "HelpLink" "https://kovra-config.example.org/help"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegStr HKLM "${PROGRAM_KEY}" "Program" "$INSTDIR\KOVRA_Config.exe"
  WriteRegStr HKLM "${PROGRAM_KEY}" "InstallDir" "$INSTDIR\"
  WriteRegStr HKLM "${PROGRAM_KEY}" "Version" "${VERSION}"
  WriteRegExpandStr HKLM "${EVENT_SOURCE_KEY}" "EventMessageFile" "$INSTDIR\KOVRA_Config.exe"
  ; Errors and warnings.
  WriteRegDWORD HKLM "${EVENT_SOURCE_KEY}" "TypesSupported" 3

  Call FirstRun
SectionEnd

; A client path given on the command line is registered as the dialog's save
; registers it: the program takes the one quoted text as it stands, quotes
; and switches inside included. Otherwise the program's first run keeps a
; path of ours that is already registered (a reinstall keeps a path picked
; by hand, and the open command then names this install's program) and
; registers .kovra from the client's own registration where there is none.
; With a user at the setup, /firstrun then opens its dialog when it finds
; neither. An unattended install has nobody to close a window: /S runs
; /autoregister, which never opens the dialog, and only when it will find a
; path (a value of ours that is no text would be reported in an error box);
; otherwise it registers nothing, and running the Start-menu entry (or
; KOVRA_Config.exe /firstrun) later finishes the job. A registration that
; the program could not save ends the setup with the failure's code.
Function FirstRun
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/AXAPTA_CLIENT=" $Client
  ${IfNot} ${Errors}
  ${AndIf} $Client != ""
    Push '/register "$Client"'
  ${ElseIf} ${Silent}
    Call ClientFound
    Pop $0
    ${If} $0 != 1
      DetailPrint "No client registration found; .kovra is not registered."
      Return
    ${EndIf}
    Push "/autoregister"
  ${Else}
    Push "/firstrun"
  ${EndIf}
  Pop $1
  StrCpy $0 ""
  ClearErrors
  ExecWait '"$INSTDIR\KOVRA_Config.exe" $1' $0
  ${If} ${Errors}
  ${OrIf} $0 != 0
    DetailPrint "KOVRA_Config.exe $1 failed (exit code $0); .kovra is not registered."
    SetErrorLevel ${FAILED}
  ${EndIf}
FunctionEnd

; Pushes 1 when the program's first run would find a client path without a
; word to the user: a path of ours, a text that is not empty, or where the
; value is missing, the served product's. A value of ours that is not text
; pushes 0: the program would report it in an error box.
Function ClientFound
  ClearErrors
  ReadRegStr $0 HKCR "${COMMAND_KEY}" "ax32.exe"
  ${IfNot} ${Errors}
    ${If} $0 != ""
      Push 1
      Return
    ${EndIf}
  ${ElseIf} $0 != ""
    ; A number: ReadRegStr gives its digits, and the error.
    Push 0
    Return
  ${Else}
    ; Binary data or several strings read as nothing, with the error, as a
    ; missing value does: told apart by the value's name in the key.
    StrCpy $Index 0
    ${Do}
      ClearErrors
      EnumRegValue $Char HKCR "${COMMAND_KEY}" $Index
      ${If} ${Errors}
      ${OrIf} $Char == ""
        ${ExitDo}
      ${EndIf}
      ${If} $Char == "ax32.exe"
        Push 0
        Return
      ${EndIf}
      IntOp $Index $Index + 1
    ${Loop}
  ${EndIf}
  Call ServedClientFound
FunctionEnd

; Pushes 1 when the served product's registration yields a path: its open
; command, without its double quotes and its "%1"s,
; holds more than blanks (codes 1 to 32). A missing value, or one that is
; not text, pushes 0: the program would find nothing, or report the value
; in an error box that would also wait for a user.
Function ServedClientFound
  ClearErrors
  ReadRegStr $Command HKCR "${SERVED_COMMAND_KEY}" ""
  ${If} ${Errors}
    Push 0
    Return
  ${EndIf}

  StrCpy $Rest ""
  StrCpy $Index 0
  ${Do}
    StrCpy $Char $Command 1 $Index
    ${IfThen} $Char == "" ${|} ${ExitDo} ${|}
    ${IfThen} $Char != '"' ${|} StrCpy $Rest "$Rest$Char" ${|}
    IntOp $Index $Index + 1
  ${Loop}

  StrCpy $Index 0
  ${Do}
    StrCpy $Char $Rest 2 $Index
    ${If} $Char S== "%1"
      IntOp $Index $Index + 2
      ${Continue}
    ${EndIf}
    StrCpy $Char $Rest 1 $Index
    ${If} $Char == ""
      Push 0
      Return
    ${EndIf}
    Push $Char
    Call IsBlank
    Pop $0
    ${If} $0 != 1
      Push 1
      Return
    ${EndIf}
    IntOp $Index $Index + 1
  ${Loop}
FunctionEnd

; Pops a character; pushes 1 when its code is 32 or less.
Function IsBlank
  Exch $0
  Push $1
  Push $2
  StrCpy $1 "${U+1}${U+2}${U+3}${U+4}${U+5}${U+6}${U+7}${U+8}${U+9}${U+A}${U+B}${U+C}${U+D}${U+E}${U+F}${U+10}${U+11}${U+12}${U+13}${U+14}${U+15}${U+16}${U+17}${U+18}${U+19}${U+1A}${U+1B}${U+1C}${U+1D}${U+1E}${U+1F} "
  ${Do}
    StrCpy $2 $1 1
    ${If} $2 == ""
      StrCpy $0 0
      ${ExitDo}
    ${EndIf}
    ${If} $2 S== $0
      StrCpy $0 1
      ${ExitDo}
    ${EndIf}
    StrCpy $1 $1 "" 1
  ${Loop}
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; The copy that the in-place uninstaller starts last (see StartCleanup):
; it removes the uninstaller as soon as that has ended, then the folder, and
; ends without a word.
Function un.onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/CLEANUP" $1
  ${If} ${Errors}
    Return
  ${EndIf}
  ; The in-place uninstaller ends right after it started this copy; until
  ; then its file may not be deleted. The bound only keeps a copy whose
  ; uninstaller never ends from staying for ever.
  StrCpy $1 0
  ${Do}
    Delete "$INSTDIR\uninstall.exe"
    ${IfNotThen} ${FileExists} "$INSTDIR\uninstall.exe" ${|} ${ExitDo} ${|}
    IntOp $1 $1 + 1
    ${IfThen} $1 > 1200 ${|} ${ExitDo} ${|}
    Sleep 50
  ${Loop}
  RMDir "$INSTDIR"
  Delete /REBOOTOK "$EXEPATH"
  RMDir /REBOOTOK "$EXEDIR"
  SetErrorLevel 0
  Quit
FunctionEnd

; A running program's file cannot be deleted: when the uninstaller runs in
; place (the _?= form), a copy of it in the temporary folder removes it and
; the folder once it has ended.
Function un.StartCleanup
  GetTempFileName $0
  Delete "$0"
  CreateDirectory "$0"
  CopyFiles /SILENT "$EXEPATH" "$0\cleanup.exe"
  Exec '"$0\cleanup.exe" /S /CLEANUP _?=$INSTDIR'
FunctionEnd

Section "Uninstall"
  ; A running program's file cannot be deleted (the dialog is open, say).
  ; Then the uninstall changes nothing and ends with the failure's code, so
  ; that a deployment tool sees it and the entry can run the uninstall again.
  ClearErrors
  Delete "$INSTDIR\KOVRA_Config.exe"
  ${If} ${Errors}
    MessageBox MB_OK|MB_ICONSTOP "$INSTDIR\KOVRA_Config.exe is in use and cannot be removed. Close KOVRA Config, then uninstall again." /SD IDOK
    SetErrorLevel ${FAILED}
    Abort
  ${EndIf}

  ; The registration that the program writes. The extension is ours only
  ; while it still names our file type (another program may have taken it
  ; since), and then only our value goes: what others added to the key stays.
  ; The served product's own file type is never touched.
  ReadRegStr $0 HKCR ".kovra" ""
  ${If} $0 == "${FILE_TYPE}"
    DeleteRegValue HKCR ".kovra" ""
    DeleteRegKey /ifempty HKCR ".kovra"
  ${EndIf}
  DeleteRegKey HKCR "${FILE_TYPE}"
  ; SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, NULL, NULL): the shell
  ; drops what it cached about .kovra.
  System::Call "shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)"

  SetShellVarContext all
  Delete "$SMPROGRAMS\KOVRA Config.lnk"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegValue HKLM "${PROGRAM_KEY}" "Program"
  DeleteRegValue HKLM "${PROGRAM_KEY}" "InstallDir"
  DeleteRegValue HKLM "${PROGRAM_KEY}" "Version"
  DeleteRegKey HKLM "${EVENT_SOURCE_KEY}"
  DeleteRegKey /ifempty HKLM "${PROGRAM_KEY}"
  ; Last, so that its absence tells an unattended uninstall is over.
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ${If} ${FileExists} "$INSTDIR\uninstall.exe"
    Call un.StartCleanup
  ${EndIf}
SectionEnd
