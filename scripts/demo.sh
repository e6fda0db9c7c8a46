#!/usr/bin/env bash
# Installs, builds, installs the demo printers and prints the built-in test
# document on each of them through the whole path (the graphics engine's
# calls, the rendering core, the main feature set, the PDL module, the
# spooler's job), then shows settings, the job ticket and the language
# monitor part on a printer of their own. The demo printers keep their
# default settings. ZV_DEMO_BUILT=1 skips the package install and the build.
# It says what each step made and where it is; the details (the registry
# and module records, every setting, the listings, each command's progress)
# go to output/demo-details.log in the state folder, and ZV_DEMO_VERBOSE=1
# shows them here too.
set -euo pipefail
cd "$(dirname "$0")/.."
# The source tree, for its sample files (scripts/ may be a link into it).
source_tree=$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)
if [ -z "${ZV_DEMO_BUILT:-}" ]; then
  bash scripts/setup.sh
  cmake --preset default >/dev/null
  cmake --build --preset default -j "$(nproc)"
fi
export ZV_STATE_DIR=${ZV_STATE_DIR:-$PWD/build/demo-state}
T=build/default/tools
# shown, detail and the details log; the log starts afresh with the demo.
source "$source_tree/scripts/demo-output.sh"
: >"$details"
detail $T/zvhost/zvhost demo
echo "== The driver and the demo printers are installed in the state folder $ZV_STATE_DIR"
echo "  (the registry values and module records: $details)"
# The user interface's sample dialog, every kind of control in one window, as
# a picture (headless: `zvhost ui-sample` without --headless shows it in an X
# window when DISPLAY is set).
$T/zvhost/zvhost ui-sample --headless
# The settings dialogs of the PostScript-compatible and PCL XL modules as the
# PDL chooser's settings button opens them, as pictures (headless: each is
# cancelled once drawn; without --headless they show in an X window).
for p in "Morvade Demo Printer" "Morvade PCL XL Printer"; do
  $T/zvhost/zvhost pdl-settings "$p" --headless
done
# The PDL setting dialog as the Device page's PDL button opens it, as a
# picture (the dialog and the sheet are cancelled afterwards).
printf 'click 1341\npng pdl-setting\ncancel\ncancel\n' >"$ZV_STATE_DIR/output/pdl-setting-actions.txt"
DISPLAY= $T/zvhost/zvhost properties "Morvade Demo Printer" --tab Device --actions "$ZV_STATE_DIR/output/pdl-setting-actions.txt" \
  --png "$ZV_STATE_DIR/output/pdl-setting" >/dev/null &&
  echo "The PDL setting dialog: $ZV_STATE_DIR/output/pdl-setting/pdl-setting.png"
# The Device page with the 3-D device view library's picture ("RX3D_DLL" 1),
# on a printer of the ZV-M2130's own driver (device class 1, family 30): the
# demo printers' universal driver shows no 3-D picture. Its install step put
# the model's device-view files in the driver folder. The outside drawer is
# chosen again afterwards.
$T/zvhost/zvhost data "Morvade M2130 Printer" >/dev/null 2>&1 ||
  detail $T/zvhost/zvhost add-printer "Morvade M2130 Printer" --driver "Morvade ZV-M2130" \
    --model "$source_tree/framework/tests/data/models/ZV-M2130.xml"
detail $T/zvhost/zvhost device-view library
DISPLAY= $T/zvhost/zvhost properties "Morvade M2130 Printer" --tab Device --png "$ZV_STATE_DIR/output/device-3d" \
  >/dev/null && echo "The Device page with the 3-D device view: $(ls "$ZV_STATE_DIR"/output/device-3d/page-*-Device.png)"
detail $T/zvhost/zvhost device-view stand-in
# The document sheet's Job page as a picture (headless; with DISPLAY set and
# without --png the sheet shows in an X window).
$T/zvhost/zvhost properties "Morvade Demo Printer" --document --tab Job --png "$ZV_STATE_DIR/output/pages"
# The document sheet's Quick Print page as a picture, the same way.
$T/zvhost/zvhost properties "Morvade Demo Printer" --document --tab "Quick Print" --png "$ZV_STATE_DIR/output/pages"
# The document sheet's Basic page (duplex, destination, collation, copies,
# orientation, colour and paper) as a picture, the same way.
DISPLAY= $T/zvhost/zvhost properties "Morvade Demo Printer" --document --tab Basic --png "$ZV_STATE_DIR/output/pages" >/dev/null &&
  echo "The Basic page: $(ls "$ZV_STATE_DIR"/output/pages/page-*-Basic.png)"
# The Publishing page (covers, inserts, backing sheets, index tabs and
# chapter pages) as a picture, the same way.
DISPLAY= $T/zvhost/zvhost properties "Morvade Demo Printer" --document --tab Publishing --png "$ZV_STATE_DIR/output/pages" >/dev/null &&
  echo "The Publishing page: $(ls "$ZV_STATE_DIR"/output/pages/page-*-Publishing.png)"
# The same page with covers on and pages 3 and 7 to 9 typed for page
# inserts, as a picture (the sheet is cancelled afterwards: nothing is saved).
printf 'check 1255 1\ncheck 1338 1\ntype 1403 3, 7-9\npng publishing-covers-inserts\ncancel\n' \
  >"$ZV_STATE_DIR/output/publishing-actions.txt"
DISPLAY= $T/zvhost/zvhost properties "Morvade Demo Printer" --document --tab Publishing \
  --actions "$ZV_STATE_DIR/output/publishing-actions.txt" --png "$ZV_STATE_DIR/output/publishing" >/dev/null || true
[ -f "$ZV_STATE_DIR/output/publishing/publishing-covers-inserts.png" ] &&
  echo "The Publishing page with covers and inserts: $ZV_STATE_DIR/output/publishing/publishing-covers-inserts.png"
# The Finishing page (staple, staple sets, job separation, the punch choices,
# the fold groups; the finishing edge on models with its unit) as a picture,
# the same way: with the document finisher installed and two holes punched
# (its two-hole choice clicked and the sheet's OK).
printf 'click 5277\nok\n' >"$ZV_STATE_DIR/output/finishing-punch.actions"
detail $T/zvhost/zvhost settings "Morvade Demo Printer" set installed-options 3 save
DISPLAY= detail $T/zvhost/zvhost properties "Morvade Demo Printer" --document --tab Finishing \
  --actions "$ZV_STATE_DIR/output/finishing-punch.actions"
DISPLAY= $T/zvhost/zvhost properties "Morvade Demo Printer" --document --tab Finishing --png "$ZV_STATE_DIR/output" >/dev/null &&
  echo "The Finishing page: $(ls "$ZV_STATE_DIR"/output/page-*-Finishing.png)"
# The Imaging page (the colour mode, print text as black, print grays, the
# print quality) as a picture, the same way: with the custom quality chosen
# (the quality list's custom item opens the custom quality dialog, whose OK
# keeps its 600 dpi, and the sheet's OK).
printf 'select 1692 3\nok\nok\n' >"$ZV_STATE_DIR/output/imaging-custom-quality.actions"
DISPLAY= detail $T/zvhost/zvhost properties "Morvade Demo Printer" --document --tab Imaging \
  --actions "$ZV_STATE_DIR/output/imaging-custom-quality.actions"
DISPLAY= $T/zvhost/zvhost properties "Morvade Demo Printer" --document --tab Imaging --png "$ZV_STATE_DIR/output" >/dev/null &&
  echo "The Imaging page: $(ls "$ZV_STATE_DIR"/output/page-*-Imaging.png)"
# The Imaging page's advanced colour dialog, opened over the Basic page with
# the sheet's settings, as a picture (headless: the dialog and the sheet are
# cancelled once drawn).
DISPLAY= $T/zvhost/zvhost properties "Morvade Demo Printer" --document --tab Basic --dialog advanced-colour --png "$ZV_STATE_DIR/output/pages" >/dev/null &&
  echo "The advanced colour dialog: $ZV_STATE_DIR/output/pages/dialog-advanced-colour.png"
# The preview panel's image page with the sample recoloured by a custom
# colour adjustment (entry 2, brightness 3), chosen in that dialog and then
# cancelled with the sheet.
printf 'select 1690 1\ntype 1061 3\nok\nselect 5162 1\npng panel-image-page\ncancel\n' >"$ZV_STATE_DIR/output/image-page-actions.txt"
rc=0
DISPLAY= $T/zvhost/zvhost properties "Morvade Demo Printer" --document --tab Basic --dialog advanced-colour \
  --png "$ZV_STATE_DIR/output/pages" --actions "$ZV_STATE_DIR/output/image-page-actions.txt" >/dev/null || rc=$?
# 3: the sheet was cancelled, as the actions ask.
if [ "$rc" -ne 3 ] || [ ! -f "$ZV_STATE_DIR/output/pages/panel-image-page.png" ]; then
  echo "demo: the preview panel's image page was not drawn (zvhost exit $rc)" >&2
  exit 1
fi
echo "The preview panel's image page: $ZV_STATE_DIR/output/pages/panel-image-page.png"
# The Imaging page's graphics settings and font dialogs, the same way.
for d in graphics font; do
  DISPLAY= $T/zvhost/zvhost properties "Morvade Demo Printer" --document --tab Basic --dialog $d --png "$ZV_STATE_DIR/output" >/dev/null &&
    echo "The $d dialog: $ZV_STATE_DIR/output/dialog-$d.png"
done
# The Plug-ins page (one button per installed plug-in module and the
# options the page keeps) and the watermark module's page in the plug-in
# dialog, which the page's Watermark button opens, as pictures.
DISPLAY= $T/zvhost/zvhost properties "Morvade Demo Printer" --document --tab Plug-ins --png "$ZV_STATE_DIR/output/pages" >/dev/null &&
  echo "The Plug-ins page: $(ls "$ZV_STATE_DIR"/output/pages/page-*-Plug-ins.png)"
DISPLAY= $T/zvhost/zvhost properties "Morvade Demo Printer" --document --tab Plug-ins --dialog plug-in Watermark \
  --png "$ZV_STATE_DIR/output/plug-in" >/dev/null &&
  echo "The plug-in dialog: $ZV_STATE_DIR/output/plug-in/dialog-plug-in.png"
# The Device page of the demo printer's device settings, as a picture
# (without DISPLAY the sheet is drawn, saved and cancelled).
DISPLAY= $T/zvhost/zvhost properties "Morvade Demo Printer" --tab Device --png "$ZV_STATE_DIR/output" >/dev/null &&
  echo "The Device page: $(ls "$ZV_STATE_DIR"/output/page-*-Device.png | tr '\n' ' ')"
# The Render page of the device settings (the printer's render modules and
# the colour correction button), as a picture.
DISPLAY= $T/zvhost/zvhost properties "Morvade Demo Printer" --tab Render --png "$ZV_STATE_DIR/output" >/dev/null &&
  echo "The Render page: $(ls "$ZV_STATE_DIR"/output/page-*-Render.png | tr '\n' ' ')"
# The form assignment dialog the Device page's Form Assignment button opens,
# with its first source chosen, as a picture (then cancelled with the sheet:
# a cancelled sheet ends with exit code 3).
mkdir -p "$ZV_STATE_DIR/output/device"
printf 'select 1503 0\npng dialog-form-to-tray\ncancel\ncancel\n' >"$ZV_STATE_DIR/output/device/form-to-tray.txt"
DISPLAY= $T/zvhost/zvhost properties "Morvade Demo Printer" --tab Device --dialog form-to-tray \
  --png "$ZV_STATE_DIR/output/device" --actions "$ZV_STATE_DIR/output/device/form-to-tray.txt" >/dev/null ||
  [ $? -eq 3 ] || { echo "demo: the form assignment dialog could not be drawn" >&2; exit 1; }
[ -f "$ZV_STATE_DIR/output/device/dialog-form-to-tray.png" ] ||
  { echo "demo: the form assignment dialog's picture is missing" >&2; exit 1; }
echo "The form assignment dialog: $ZV_STATE_DIR/output/device/dialog-form-to-tray.png"
# The administrator settings the Device page's Administrator button opens
# (its first page), drawn and then cancelled with the sheet (a cancelled
# sheet ends with exit code 3).
mkdir -p "$ZV_STATE_DIR/output/admin"
printf 'click 1417\npng admin-settings\ncancel\ncancel\n' >"$ZV_STATE_DIR/output/admin/actions.txt"
DISPLAY= $T/zvhost/zvhost properties "Morvade Demo Printer" --tab Device --png "$ZV_STATE_DIR/output/admin" \
  --actions "$ZV_STATE_DIR/output/admin/actions.txt" >/dev/null || true
[ -f "$ZV_STATE_DIR/output/admin/admin-settings.png" ] &&
  echo "The administrator settings: $ZV_STATE_DIR/output/admin/admin-settings.png"
# The user settings the Device page's User Settings button opens, drawn
# and then cancelled with the sheet.
printf 'click 1339\npng user-settings\ncancel\ncancel\n' >"$ZV_STATE_DIR/output/admin/user-actions.txt"
DISPLAY= $T/zvhost/zvhost properties "Morvade Demo Printer" --tab Device --png "$ZV_STATE_DIR/output/admin" \
  --actions "$ZV_STATE_DIR/output/admin/user-actions.txt" >/dev/null || true
[ -f "$ZV_STATE_DIR/output/admin/user-settings.png" ] &&
  echo "The user settings: $ZV_STATE_DIR/output/admin/user-settings.png"
# The user-ID list dialog over the Device page, drawn and cancelled.
DISPLAY= $T/zvhost/zvhost properties "Morvade Demo Printer" --tab Device --dialog user-id-list \
  --png "$ZV_STATE_DIR/output/admin" >/dev/null || true
[ -f "$ZV_STATE_DIR/output/admin/dialog-user-id-list.png" ] &&
  echo "The user-ID list: $ZV_STATE_DIR/output/admin/dialog-user-id-list.png"
# The one-page administrator dialog over the Device page, drawn and cancelled.
DISPLAY= $T/zvhost/zvhost properties "Morvade Demo Printer" --tab Device --dialog admin-single \
  --png "$ZV_STATE_DIR/output/admin" >/dev/null || true
[ -f "$ZV_STATE_DIR/output/admin/dialog-admin-single.png" ] &&
  echo "The one-page administrator dialog: $ZV_STATE_DIR/output/admin/dialog-admin-single.png"
# The Quick Print page's customise dialog, as its button opens it, drawn
# and cancelled.
DISPLAY= $T/zvhost/zvhost properties "Morvade Demo Printer" --document --tab "Quick Print" --dialog customise \
  --png "$ZV_STATE_DIR/output/quickprint" >/dev/null || true
[ -f "$ZV_STATE_DIR/output/quickprint/dialog-customise.png" ] &&
  echo "The Quick Print customise dialog: $ZV_STATE_DIR/output/quickprint/dialog-customise.png"
# The preview panel's layout picture of a saved booklet, on a printer of
# its own (the demo printers keep their settings): the fold and the page
# numbers beside the Layout page's picture.
panel_printer="Morvade Panel Printer"
if detail $T/zvhost/zvhost add-printer "$panel_printer" &&
  detail $T/zvhost/zvhost settings "$panel_printer" set booklet 1 save &&
  DISPLAY= $T/zvhost/zvhost properties "$panel_printer" --document --tab Layout \
    --png "$ZV_STATE_DIR/output/panel-booklet" >/dev/null &&
  [ -f "$ZV_STATE_DIR/output/panel-booklet/panel-layout.png" ]; then
  echo "The panel's booklet picture: $ZV_STATE_DIR/output/panel-booklet/panel-layout.png"
fi
# The same printer two-sided (long edge), chosen on the Basic page and kept
# by the sheet's OK: the binding strip and the turned corner.
printf 'check 1340 1\nok\n' >"$ZV_STATE_DIR/output/panel-duplex-actions.txt"
if detail $T/zvhost/zvhost settings "$panel_printer" set booklet 0 save &&
  DISPLAY= $T/zvhost/zvhost properties "$panel_printer" --document --tab Basic \
    --actions "$ZV_STATE_DIR/output/panel-duplex-actions.txt" >/dev/null &&
  DISPLAY= $T/zvhost/zvhost properties "$panel_printer" --document --tab Layout \
    --png "$ZV_STATE_DIR/output/panel-duplex" >/dev/null &&
  [ -f "$ZV_STATE_DIR/output/panel-duplex/panel-layout.png" ]; then
  echo "The panel's duplex picture: $ZV_STATE_DIR/output/panel-duplex/panel-layout.png"
fi
demo="Morvade Demo Printer"
settings_printer="Morvade Settings Printer"
# The demo printer's PrintCapabilities document and the PrintTicket of its
# default settings, as the print system gets them from the driver.
mkdir -p "$ZV_STATE_DIR/output"
$T/zvhost/zvhost printticket "$demo" --capabilities --output "$ZV_STATE_DIR/output/capabilities.xml" >/dev/null
$T/zvhost/zvhost printticket "$demo" --from-devmode --output "$ZV_STATE_DIR/output/ticket.xml" >/dev/null
count() { grep -o "$1" "$2" | wc -l | tr -d ' '; }
echo "== PrintCapabilities of \"$demo\": $(count '<psf:Feature ' "$ZV_STATE_DIR/output/capabilities.xml") features," \
  "$(count '<psf:ParameterDef ' "$ZV_STATE_DIR/output/capabilities.xml") parameters," \
  "$(count '<psf:Property name="ns0000:' "$ZV_STATE_DIR/output/capabilities.xml") job properties"
echo "== PrintTicket of its default settings: $(count '<psf:ParameterInit ' "$ZV_STATE_DIR/output/ticket.xml")" \
  "parameter values ($(sed -n 's/.*<psf:ParameterInit name="\([^"]*\)".*/\1/p' "$ZV_STATE_DIR/output/ticket.xml" | head -1))"
# The capabilities asked with a ticket of a #10 envelope: the options it
# rules out are marked PrintTicketSettings.
cat > "$ZV_STATE_DIR/output/envelope-ticket.xml" <<'EOF'
<psf:PrintTicket xmlns:psf="http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework"
    xmlns:psk="http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords" version="1">
  <psf:Feature name="psk:PageMediaSize"><psf:Option name="psk:NorthAmericaNumber10Envelope"/></psf:Feature>
</psf:PrintTicket>
EOF
echo "== With an envelope ticket: $($T/zvhost/zvhost printticket "$demo" --capabilities \
  --ticket "$ZV_STATE_DIR/output/envelope-ticket.xml" --summary | grep -F '[PrintTicketSettings]' | head -1)"
# The demo printers' layout at its defaults (an earlier demo changed them).
for p in "$demo" "Morvade PCL XL Printer" "Morvade PCL5c Printer" "Morvade PCL5e Printer"; do
  $T/zvhost/zvhost settings "$p" set copies 1 set orientation 1 set nup 1 save >/dev/null
done
raster="Morvade Raster Printer"
if ! $T/zvhost/zvhost printers | grep -F "$raster" >/dev/null; then
  detail $T/zvhost/zvhost add-printer "$raster" --port FILE: --raster
fi
$T/zvhost/zvhost settings "$raster" set color-mode 0 save >/dev/null

# The test document (two pages) printed with `zvgdi print` on the three demo
# printers: the job's bytes copied to a file, progress on standard error
# ("PAGE: <n> <copies>" a page).
out=$ZV_STATE_DIR/output
mkdir -p "$out"
print_test_document() {  # printer, output file, [--png folder]
  local printer=$1 file=$2
  shift 2
  echo "== zvgdi print on \"$printer\""
  # What was printed and where it is; the progress lines are details.
  shown '/^INFO: \(printed\|[0-9]* page images* in\|no page pictures\)/s/^INFO: /  /p; /^\(WARNING\|ERROR\)/p' \
    $T/zvgdi/zvgdi print -d "$printer" --output "$file" "$@"
}
print_test_document "Morvade PCL XL Printer" "$out/test-document.pxl"
# On the PostScript printer the test document also sends PostScript of its
# own where the printer allows it: an injection at each page's setup and a
# square through POSTSCRIPT_PASSTHROUGH (bottom right). The pass-through
# permissions are switched on for this job and put back after it.
passthrough_was=$($T/zvhost/zvhost passthrough "$demo" show)
$T/zvhost/zvhost passthrough "$demo" on >/dev/null
print_test_document "Morvade Demo Printer" "$out/test-document.ps.prn" --png "$out/postscript"
case $passthrough_was in *refused.) $T/zvhost/zvhost passthrough "$demo" off >/dev/null ;; esac
print_test_document "$raster" "$out/test-document.raster.pxl" --png "$out/raster"
# The PostScript part of that job file (from "%!PS-Adobe-3.0" to "%%EOF", the
# binary-mode quoting undone), for other PostScript tools.
$T/zvgdi/zvgdi --postscript-part "$out/test-document.ps.prn" "$out/test-document.ps" >/dev/null
# The README's sample PrintTicket (A5, landscape, two copies) applied to the
# demo printer's default settings through the driver's PrintTicket provider
# for one job of the test document; the settings it gave.
cat > "$out/sample-ticket.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<psf:PrintTicket xmlns:psf="http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework"
    xmlns:psk="http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords"
    xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
    xmlns:xsd="http://www.w3.org/2001/XMLSchema" version="1">
  <psf:Feature name="psk:PageMediaSize">
    <psf:Option name="psk:ISOA5"/>
  </psf:Feature>
  <psf:Feature name="psk:PageOrientation">
    <psf:Option name="psk:Landscape"/>
  </psf:Feature>
  <psf:ParameterInit name="psk:JobCopiesAllDocuments">
    <psf:Value xsi:type="xsd:integer">2</psf:Value>
  </psf:ParameterInit>
</psf:PrintTicket>
EOF
echo "== zvgdi print with the sample PrintTicket on \"$demo\""
$T/zvgdi/zvgdi print -d "$demo" --ticket "$out/sample-ticket.xml" --output "$out/ticket-job.prn" 2>"$out/ticket-job.log"
grep -E '^INFO: (PrintTicket|the ticket set|printed)' "$out/ticket-job.log" || true
# The PostScript job with finishing and job storage: the demo printer with
# its finisher, stapled upper left, punched (where its bins punch) and kept
# as a stored job (mode 3), then back at its own settings. The setup shows
# the blocks the demo model has words for.
get_setting() { $T/zvhost/zvhost settings "$demo" get "$1" | sed 's/^[^=]*= //'; }
saved_options=$(get_setting installed-options)
saved_bin=$(get_setting output-bin)
$T/zvhost/zvhost settings "$demo" set installed-options 2 save >/dev/null
$T/zvhost/zvhost settings "$demo" set staple 1,2 set punch 1,5 set job-storage 3 save >/dev/null
print_test_document "$demo" "$out/finishing.ps.prn"
$T/zvgdi/zvgdi --postscript-part "$out/finishing.ps.prn" "$out/finishing.ps" >/dev/null
# The blocks' names here, the blocks themselves in the details.
finishing_blocks() {
  sed -n '/^%%BeginFeature: \*\(Staple\|Punch\|Booklet\|JobRetention\|JobStorage\|Collate\)/,/^%%EndFeature/p' "$out/finishing.ps"
}
echo "Its finishing and job-storage blocks: $(finishing_blocks | sed -n 's/^%%BeginFeature: //p' | paste -sd, - | sed 's/,/, /g')"
detail finishing_blocks
$T/zvhost/zvhost settings "$demo" set job-storage 0 set staple 0,0 set punch 0,0 save >/dev/null
$T/zvhost/zvhost settings "$demo" set installed-options "$saved_options" set output-bin "$saved_bin" save >/dev/null
# The Layout page of the printing preferences with 4 pages per sheet, and
# the preview panel below it, as pictures; then back at one page a sheet.
saved_nup=$(get_setting nup)
$T/zvhost/zvhost settings "$demo" set nup 4 save >/dev/null
DISPLAY= $T/zvhost/zvhost properties "$demo" --document --tab Layout --png "$out/ui/layout" >/dev/null
$T/zvhost/zvhost settings "$demo" set nup "$saved_nup" save >/dev/null
# A universal-driver printer bound to no device: its sheets open the printer
# selection first. Headless no action answers it: its opening page is
# pictured, it is cancelled and no sheet follows (the command ends with 1).
sel_printer="Morvade Select Test"
if ! $T/zvhost/zvhost printers | grep -F "$sel_printer" >/dev/null; then
  $T/zvhost/zvhost add-printer "$sel_printer" --unbound --port FILE: >>"$details" 2>&1
fi
# Its Search Printer page lists the devices of the discovery's scan list
# that answer SNMP: a loopback snmpd answering as a "ZV M4125", when snmpd
# and snmpget are installed.
snmp_scan=
snmp_pid=
if [ -x /usr/sbin/snmpd ] && command -v snmpget >/dev/null; then
  snmp_dir=$(mktemp -d)
  snmp_port=$(python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  snmp_community=zv-demo-ro
  cat >"$snmp_dir/snmpd.conf" <<CONF
agentAddress udp:127.0.0.1:$snmp_port
rocommunity $snmp_community 127.0.0.1
override .1.3.6.1.2.1.25.3.2.1.3.1 octet_str "ZV M4125"
CONF
  SNMP_PERSISTENT_DIR=$snmp_dir/persist /usr/sbin/snmpd -f -C -c "$snmp_dir/snmpd.conf" -Lf "$snmp_dir/snmpd.log" \
    -I -smux >/dev/null 2>&1 &
  snmp_pid=$!
  trap 'kill "$snmp_pid" 2>/dev/null || true; rm -rf "$snmp_dir"' EXIT
  # Asked until it answers (each question waits up to a second).
  for _ in $(seq 1 20); do
    if snmpget -v1 -c "$snmp_community" -r 0 -t 1 "127.0.0.1:$snmp_port" .1.3.6.1.2.1.25.3.2.1.3.1 >/dev/null 2>&1; then
      snmp_scan=127.0.0.1:$snmp_port
      break
    fi
  done
  printf '%s\nzv-demo-rw\n' "$snmp_community" | $T/zvhost/zvhost settings "$sel_printer" set snmp v1 save >>"$details" 2>&1
fi
rm -rf "$out/ui/selection"
if ZV_SNMPSCAN=$snmp_scan DISPLAY= $T/zvhost/zvhost properties "$sel_printer" --png "$out/ui/selection" >>"$details" 2>&1; then
  echo "The printer selection of \"$sel_printer\" did not open." >&2
  exit 1
fi
if [ -n "$snmp_scan" ]; then
  echo "The printer selection of an unbound printer, its Search page listing the loopback device $snmp_scan:"
  echo "  $out/ui/selection/select-01-Search.png"
else
  echo "The printer selection of an unbound printer: $out/ui/selection/select-01-Search.png"
  echo "  (no device listed: snmpd or snmpget is not installed, or the loopback agent did not answer)"
fi
if [ -n "$snmp_pid" ]; then
  kill "$snmp_pid" 2>/dev/null || true
  wait "$snmp_pid" 2>/dev/null || true
  rm -rf "$snmp_dir"
  trap - EXIT
fi
# The security module on a PCL XL printer of its own: a job with the
# ID-tracking pattern "Sample 1" on every page and one with the security
# watermark "Sample", built by the package builders the driver install
# copied, and the module's page, which the Plug-ins page's "Security
# Package" button opens in the plug-in dialog, as a picture.
sec_printer="Morvade Security Printer"
echo "== the security module on \"$sec_printer\""
if ! $T/zvhost/zvhost printers | grep -F "$sec_printer" >/dev/null; then
  $T/zvhost/zvhost add-printer "$sec_printer" --port FILE: >/dev/null
fi
$T/zvhost/zvhost settings "$sec_printer" set pdl 0 save >/dev/null
detail $T/zvhost/zvhost add-module "$sec_printer" build/default/modules/VQSP84RE.DLL
detail $T/zvhost/zvhost security "$sec_printer" idtracking 0 --pages all
detail $T/zvgdi/zvgdi print -d "$sec_printer" --output "$out/security-idtracking.pxl"
echo "  a job with the ID-tracking pattern on every page: $out/security-idtracking.pxl"
detail $T/zvhost/zvhost security "$sec_printer" watermark Sample --pages all
security_page=
mkdir -p "$out/ui/security"
rm -f "$out"/ui/security/page-*-Security.png
if DISPLAY= $T/zvhost/zvhost properties "$sec_printer" --document --tab Security \
  --png "$out/ui/security" >>"$details" 2>&1; then
  security_page=$(ls "$out"/ui/security/page-*-Security.png)
  echo "  its page (the Plug-ins page's plug-in dialog), \"Sample\" chosen: $security_page"
fi
detail $T/zvgdi/zvgdi print -d "$sec_printer" --output "$out/security-watermark.pxl"
echo "  a job with the security watermark \"Sample\": $out/security-watermark.pxl"
detail $T/zvhost/zvhost security "$sec_printer" off
# The watermark and poster modules on the demo PostScript printer, chosen
# as a user chooses them: the predefined watermark "Copy" on the Watermark
# page (the Plug-ins page's Watermark button opens it in the plug-in
# dialog), and a 2 x 2 poster with a 0.25-inch overlap, crop marks and
# assembly marks on the Layout page's poster controls (the sheet shows no
# page of the poster module: --tab Poster is the Layout page). One job each,
# rendered by Ghostscript; the printer's defaults are put back after each.
echo "== the watermark and poster modules on \"$demo\""
watermark_pages=
poster_pages=
rm -rf "$out/watermark" "$out/poster"
mkdir -p "$out/watermark/job" "$out/poster/job"
printf 'select 1006 1\npng page-Watermark-Copy\nok\nok\n' >"$out/watermark/choose.txt"
printf 'select 1006 0\nok\nok\n' >"$out/watermark/none.txt"
if DISPLAY= $T/zvhost/zvhost properties "$demo" --document --tab Watermark --png "$out/watermark" \
  --actions "$out/watermark/choose.txt" >>"$details" 2>&1 &&
  detail $T/zvgdi/zvgdi print -d "$demo" -o printer-resolution=300dpi --output "$out/watermark.ps.prn" \
    --png "$out/watermark/job"; then
  watermark_pages=$(ls "$out"/watermark/job/page*.png | tr '\n' ' ')
  echo "  the Watermark page with \"Copy\" chosen: $out/watermark/page-Watermark-Copy.png"
  echo "  a job with the watermark \"Copy\" on every page: $out/watermark.ps.prn"
  echo "    its pages: $watermark_pages"
fi
DISPLAY= $T/zvhost/zvhost properties "$demo" --document --tab Watermark --actions "$out/watermark/none.txt" >>"$details" 2>&1 ||
  echo "demo: the watermark was not taken off \"$demo\" again" >&2
printf 'check 21507 1\nclick 1339\ncheck 1825 1\ntype 1508 0.25\ncheck 1826 1\ncheck 1827 1\npng dialog-poster\nok\npng page-Layout-Poster\nok\n' \
  >"$out/poster/choose.txt"
printf 'check 21507 0\nok\n' >"$out/poster/none.txt"
if DISPLAY= $T/zvhost/zvhost properties "$demo" --document --tab Poster --png "$out/poster" \
  --actions "$out/poster/choose.txt" >>"$details" 2>&1 &&
  detail $T/zvgdi/zvgdi print -d "$demo" -o printer-resolution=300dpi --output "$out/poster.ps.prn" \
    --png "$out/poster/job" "$source_tree/Modules/FeatureModules/poster/resources/sample_colour.png"; then
  poster_pages=$(ls "$out"/poster/job/page*.png | tr '\n' ' ')
  echo "  the Layout page's poster controls and the poster settings dialog: $out/poster/page-Layout-Poster.png,"
  echo "    $out/poster/dialog-poster.png"
  echo "  a 2 x 2 poster of one picture: $out/poster.ps.prn; its four sheets (crop outline, seam numbers):"
  echo "    $poster_pages"
fi
DISPLAY= $T/zvhost/zvhost properties "$demo" --document --tab Poster --actions "$out/poster/none.txt" >>"$details" 2>&1 ||
  echo "demo: the poster was not taken off \"$demo\" again" >&2
echo "The vector PCL XL job, page by page, as our PCL XL decoder reads it back:"
$T/zvgdi/zvgdi --pclxl-pages "$out/test-document.pxl"
echo "The raster PCL XL job (its pages are images):"
$T/zvgdi/zvgdi --pclxl-pages "$out/test-document.raster.pxl" | grep -c '^image ' | sed 's/^/  images: /'
# The same document on the PCL5c and PCL5e demo printers: each job is its PJL
# header, the printer reset and the command-language block, one set-up and
# form feed a page, and the trailer (the pages' drawing is not sent yet).
print_test_document "Morvade PCL5c Printer" "$out/test-document.pcl5c.prn" --png "$out/pcl5c"
print_test_document "Morvade PCL5e Printer" "$out/test-document.pcl5e.prn" --png "$out/pcl5e"
for lang in pcl5c pcl5e; do
  echo "The $lang job, page by page, as our PCL 5 reader reads it back:"
  # The face each run of text was drawn in is a detail.
  shown '/^page /p' $T/zvgdi/zvgdi --pcl5-pages "$out/test-document.$lang.prn"
done
echo "  (the faces its text runs were drawn in: $details)"

# The fonts the printer holds (device fonts), listed before the system's;
# the demo page's last line is set in its Helvetica.
echo "The PCL XL printer's first fonts (zvgdi fonts):"
$T/zvgdi/zvgdi fonts --printer "Morvade PCL XL Printer" | sed -n '1,4p'
echo "The files:"
echo "  PCL XL:                       $out/test-document.pxl"
echo "  PostScript-compatible:        $out/test-document.ps.prn"
echo "    stapled and stored:         $out/finishing.ps.prn (its PostScript part: $out/finishing.ps)"
echo "    its PostScript part:        $out/test-document.ps"
echo "    rendered by Ghostscript:    $(ls "$out"/postscript/page*.png | tr '\n' ' ')"
echo "  raster PCL XL:                $out/test-document.raster.pxl"
echo "    its page images, decoded:   $(ls "$out"/raster/page*.png | tr '\n' ' ')"
echo "  PCL5c:                        $out/test-document.pcl5c.prn"
echo "    its page images, decoded:   $(ls "$out"/pcl5c/page*.png | tr '\n' ' ')"
echo "  PCL5e:                        $out/test-document.pcl5e.prn"
echo "    its page images, decoded:   $(ls "$out"/pcl5e/page*.png | tr '\n' ' ')"
echo
# Settings are shown on a printer of their own: the demo printers keep
# their defaults.
echo "== settings on \"$settings_printer\""
if ! $T/zvhost/zvhost printers | grep -F "$settings_printer" >/dev/null; then
  $T/zvhost/zvhost add-printer "$settings_printer" --port FILE:
fi
$T/zvhost/zvhost settings "$settings_printer" set copies 2 set orientation 2 set nup 2 save get copies
# The document finisher installed (its bins count from the next opening on);
# stapling then moves the job to the finisher's tray.
$T/zvhost/zvhost settings "$settings_printer" set installed-options 2 save
$T/zvhost/zvhost settings "$settings_printer" set staple 1,1 save get output-bin
# Its every setting and the job ticket a job on it starts with, as details.
detail $T/zvhost/zvhost settings "$settings_printer"
detail $T/zvhost/zvhost ticket "$settings_printer"
echo "  (its every setting and its job ticket: $details)"
gdi_out=$($T/zvgdi/zvgdi --printer "$settings_printer" --pages 2)
printf '%s\n' "$gdi_out" | sed '/^Drawing on /,$d'
# What became of each drawing call of the demo page, on both pages: a
# detail.
drawing_report() {
  printf '%s\n' "$gdi_out" | sed -n '/^Drawing on /,$p' >>"$details"
  if [ -n "${ZV_DEMO_VERBOSE:-}" ]; then printf '%s\n' "$gdi_out" | sed -n '/^Drawing on /,$p'; fi
}

# A buffered document (in reverse order) with a front cover from paper
# source 2 and an insert sheet from source 3 before page 3, on a PostScript
# printer of its own: zvgdi reads the order the sheets came out in from
# Ghostscript's rendering of the job (0 a blank sheet) and each sheet's
# paper source and media type.
order_printer="Morvade Page Order Printer"
echo "== page order of a document with covers and an insert sheet on \"$order_printer\""
if ! $T/zvhost/zvhost printers | grep -F "$order_printer" >/dev/null; then
  $T/zvhost/zvhost add-printer "$order_printer" --port FILE: >/dev/null
fi
$T/zvhost/zvhost settings "$order_printer" set pdl 3 set covers 1,1,2 set inserts 1,3,1,3 save >/dev/null
$T/zvgdi/zvgdi --printer "$order_printer" --pages 4 --reverse | grep -E '^  (page order:|page [0-9]+: paper source)'
# The same on PCL XL, with a chapter start at page 5 too, on a printer of its
# own in raster mode (zvgdi reads the order from the page images): 6 pages in
# reverse order. One-sided, every page starts a sheet anyway, so the chapter
# adds no blank; printed on both sides (without covers and inserts, which
# the model's settings do not combine with duplex), 5 pages with a chapter
# at page 4 get a blank after page 3 so that page 4 opens a sheet.
xl_order_printer="Morvade PCL XL Page Order Printer"
echo "== page order of a document with covers, an insert sheet and a chapter on \"$xl_order_printer\""
if ! $T/zvhost/zvhost printers | grep -F "$xl_order_printer" >/dev/null; then
  $T/zvhost/zvhost add-printer "$xl_order_printer" --port FILE: --raster >/dev/null
fi
$T/zvhost/zvhost settings "$xl_order_printer" set pdl 0 set duplex 1 set covers 1,1,2 set inserts 1,3,1,3 \
  set chapters 5 save >/dev/null
$T/zvgdi/zvgdi --printer "$xl_order_printer" --pages 6 --reverse | grep -E '^  (page order:|page [0-9]+: paper source)'
echo "  on both sides, a chapter at page 4 of 5:"
$T/zvhost/zvhost settings "$xl_order_printer" set covers 0,0,0 set inserts 0 set duplex 2 set collate 1,0,0 \
  set chapters 4 save >/dev/null
$T/zvgdi/zvgdi --printer "$xl_order_printer" --pages 5 | grep -E '^  page order:' | sed 's/^/  /'

# Index tabs: a tab sheet before each page of a two-page document, the tab
# text ("Intro" and "Part one", then "Results") printed on the tab of
# position 1, then 2, down the right edge of the Letter tab stock, on a
# PostScript printer of its own; Ghostscript renders the four sheets.
tab_printer="Morvade Index Tab Printer"
# A job that asks for its accounting code when it starts, answered from an
# answers file with the code on standard input: the job ticket carries the
# code, no output shows it.
acct_printer="Morvade PCL XL Printer"
echo "== an accounting job on \"$acct_printer\", answered from an answers file"
$T/zvhost/zvhost settings "$acct_printer" set accounting 2 save >/dev/null
printf '# the accounting code, typed from standard input\ntype 1003 -\nclick 1\n' > "$out/accounting.answers"
echo 5094817 | $T/zvgdi/zvgdi print -d "$acct_printer" --answers "$out/accounting.answers" \
  --output "$out/accounting.pxl" 2>&1 | grep -E '^(INFO: prompt|ERROR)' || true
echo "  in the job: $(grep -ao '@PJL SET KJOBMANAGERCODE="[^"]*"' "$out/accounting.pxl" || echo 'no code')"
$T/zvhost/zvhost settings "$acct_printer" set accounting 0 save >/dev/null

# A print-management job: the document starts only after the print-policy
# login against the print-management server, here zvpolicyd on a free
# loopback port with its own certificate. The printer (the demo model, on a
# printer of its own) keeps the login, the password given on standard
# input; the job ticket carries the login ID. The demo model takes login IDs
# of at most 4 characters, hence "bob". Printed again with the server
# stopped, the job logs in from the offline cache the first login left
# (31=1: offline use allowed, 32=24: for 24 hours).
pm_printer="Morvade Print Management Printer"
echo "== a print-management job on \"$pm_printer\" against zvpolicyd"
if ! $T/zvhost/zvhost printers | grep -F "$pm_printer" >/dev/null; then
  $T/zvhost/zvhost add-printer "$pm_printer" --port FILE: >/dev/null
fi
printf '# NAME PASSWORD [ID=VALUE]...\nbob s3cret 31=1 32=24\n' > "$out/policy.users"
coproc PM { exec build/default/standin/policy_server/zvpolicyd --users "$out/policy.users" --port 0 \
  --cert-out "$out/policy-server.pem" 2>"$out/policy-server.log"; }
pm_pid=$PM_PID
read -r pm_listening <&"${PM[0]}"
pm_port=${pm_listening##*:}
echo "  zvpolicyd: $pm_listening"
echo s3cret | $T/zvhost/zvhost settings "$pm_printer" set policy-manager-installed 1 set policy-manager 1 \
  set policy-server 127.0.0.1 set policy-port "$pm_port" set policy-user bob set policy-password - save >/dev/null
# The administrator settings of that printer have the print-management
# module's page (tab 4 on the demo model).
printf 'click 1417\nselect 1015 4\npng admin-policy\ncancel\ncancel\n' >"$ZV_STATE_DIR/output/admin/policy-actions.txt"
DISPLAY= $T/zvhost/zvhost properties "$pm_printer" --tab Device --png "$ZV_STATE_DIR/output/admin" \
  --actions "$ZV_STATE_DIR/output/admin/policy-actions.txt" >/dev/null || true
[ -f "$ZV_STATE_DIR/output/admin/admin-policy.png" ] &&
  echo "  its print-management page: $ZV_STATE_DIR/output/admin/admin-policy.png"
export ZV_TLSCAFILE=$out/policy-server.pem
$T/zvgdi/zvgdi print -d "$pm_printer" --output "$out/policy-job.prn" 2>&1 | grep -E '^(INFO: prompt|ERROR)' || true
echo "  its log: $(sed -n '1s/^zvpolicyd: //p' "$out/policy-server.log")"
echo "  in the job: $(grep -ao '@PJL SET KLOGINID="[^"]*"' "$out/policy-job.prn" || echo 'no login')"
kill "$pm_pid"
wait "$pm_pid" || true
$T/zvgdi/zvgdi print -d "$pm_printer" --output "$out/policy-offline.prn" 2>&1 | grep -E '^(INFO: prompt|ERROR)' || true
echo "  the server stopped, from the offline cache: $(grep -ao '@PJL SET KLOGINID="[^"]*"' "$out/policy-offline.prn" || echo 'no login')"
unset ZV_TLSCAFILE
$T/zvhost/zvhost settings "$pm_printer" set policy-manager 0 save >/dev/null

echo "== index tabs on \"$tab_printer\""
if ! $T/zvhost/zvhost printers | grep -F "$tab_printer" >/dev/null; then
  $T/zvhost/zvhost add-printer "$tab_printer" --port FILE: >/dev/null
fi
$T/zvhost/zvhost settings "$tab_printer" set pdl 3 set collate 1,0,0 set index-tab-text "Arial,4,0,14,1,2,0,0.1" \
  set index-tabs "2;1,1,1,Intro|Part one;2,1,2,Results" save >/dev/null
mkdir -p "$out/tabs"
rm -f "$out"/tabs/page*.png
printf 'Chapter one.\n' > "$out/tabs/chapter1.txt"
printf 'Chapter two.\n' > "$out/tabs/chapter2.txt"
$T/zvgdi/zvgdi print -d "$tab_printer" --png "$out/tabs/" "$out/tabs/chapter1.txt" "$out/tabs/chapter2.txt" 2>&1 |
  grep -E '^INFO: [0-9]+ page images'
echo "  the tab sheets: $out/tabs/page001.png and $out/tabs/page003.png; the pages: page002.png and"
echo "  page004.png, turned a half turn as pages between tab sheets are"

# The job on a PJL printer: the simulator on loopback, the demo printer on a
# port reaching it, through the language monitor.
summary() {
  echo
  echo "== Where everything is"
  echo "  The test document's jobs:     $out/ (test-document.pxl, test-document.ps.prn, test-document.raster.pxl,"
  echo "                                test-document.pcl5c.prn, test-document.pcl5e.prn)"
  echo "  Its pages as images:          $out/postscript/, $out/raster/, $out/pcl5c/ and $out/pcl5e/ (page001.png, page002.png)"
  echo "  The sample dialog's picture:  $out/ui/sample-dialog.png"
  echo "  The PDL settings dialogs:     $out/ui/pdl-settings-Morvade-Demo-Printer.png, $out/ui/pdl-settings-Morvade-PCL-XL-Printer.png"
  echo "  The Quick Print page:         $out/pages/page-01-Quick_Print.png"
  echo "  The Basic page:               $out/pages/page-02-Basic.png"
  echo "  The Publishing page:          $out/pages/page-06-Publishing.png"
  echo "  The Job page:                 $out/pages/page-07-Job.png"
  echo "  The advanced colour dialog:   $out/pages/dialog-advanced-colour.png"
  echo "  The graphics, font dialogs:   $out/dialog-graphics.png, $out/dialog-font.png"
  echo "  The Plug-ins page:            $out/pages/page-08-Plug-ins.png"
  echo "  The plug-in dialog:           $out/plug-in/dialog-plug-in.png (the watermark module's page)"
  echo "  The Layout page and panel:    $(ls "$out"/ui/layout/page-*-Layout.png) (4 pages per sheet)"
  echo "  The Device page:              $(ls "$ZV_STATE_DIR"/output/page-*-Device.png 2>/dev/null | tr '\n' ' ')"
  echo "  The Render page:              $(ls "$ZV_STATE_DIR"/output/page-*-Render.png 2>/dev/null | tr '\n' ' ')"
  echo "  The form assignment dialog:   $ZV_STATE_DIR/output/device/dialog-form-to-tray.png"
  if [ -n "$security_page" ]; then echo "  The security page:            $security_page"; fi
  echo "  The security jobs:            $out/security-idtracking.pxl, $out/security-watermark.pxl"
  if [ -n "$watermark_pages" ]; then echo "  The watermark job's pages:     $watermark_pages"; fi
  if [ -n "$poster_pages" ]; then echo "  The 2 x 2 poster's sheets:     $poster_pages"; fi
  echo "  The raster printer's pages:   $ZV_STATE_DIR/pages/ (colour/, grey/, reverse/)"
  echo "  The index-tab document:       $out/tabs/ (page001.png to page004.png; sheets 1 and 3 are tab sheets)"
  echo "  The printers' registry:       $ZV_STATE_DIR/"
  echo "  The demo's details:           $details (ZV_DEMO_VERBOSE=1 shows them as it runs)"
  echo "The printers: \"$demo\", \"Morvade PCL XL Printer\", \"Morvade PCL5c Printer\", \"Morvade PCL5e Printer\""
  echo "  and \"$raster\" have their default settings"
  echo "  (1 copy, 1-up, portrait, port FILE:); \"$settings_printer\" has the demo's settings"
  echo "  (2 copies, 2-up, landscape, stapled${1:+, on the port IP_127.0.0.1 of the simulator, now stopped})."
  echo "Print your own file (text, PNG or JPEG):"
  echo "  export ZV_STATE_DIR=$ZV_STATE_DIR"
  echo "  $T/zvgdi/zvgdi print -d \"$demo\" --png out/ myfile.txt"
}
if [ ! -f build/default/modules/vqpjl64.dll ]; then
  echo "(the language monitor is not built: the PJL printer part is skipped)"
  ZV_DEMO_BUILT=1 bash scripts/raster-demo.sh
  ZV_DEMO_BUILT=1 bash scripts/telemetry-demo.sh
  drawing_report
  summary
  exit 0
fi
# The spooler removes a job's spool file once the job is printed: the job
# sent is the copy `zvgdi print --output` made of the Demo Printer's job (the
# two-page test document), through a port on the settings printer, so the
# demo printers keep their own ports. The printer jams on its second page
# and clears the jam 1.5 s later (scripts/pjl-demo.sh).
bash scripts/pjl-demo.sh "$out/test-document.ps.prn" "$settings_printer"
ZV_DEMO_BUILT=1 bash scripts/raster-demo.sh
# Usage statistics with consent, and none after it is taken back.
ZV_DEMO_BUILT=1 bash scripts/telemetry-demo.sh
drawing_report
summary port
