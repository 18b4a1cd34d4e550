#!/usr/bin/env bash
# The suite on the terminals it meets: the same screens, cell for cell and colour for colour,
# under TERM=tmux-256color, screen, xterm-256color and linux (the Linux console's own key
# sequences typed raw); in the C locale with ASCII stand-ins for the block characters and
# nothing else changed; on a terminal smaller than 80 x 25 (a message, no key acted on, until
# it is made large enough) and larger (the screen at the top-left, the rest blank); and
# resized while a fill-up is being typed (repainted from the model, the entry going on
# where it was, the record written as typed).
source "$(dirname "$0")/lib.sh"

BIN=$TML_BIN_DIR

# The whole pane as it stands, whatever its size, one line per row, by characters.
pane_text() {
    local height
    height=$(e2e_pane '#{pane_height}')
    e2e_tmux capture-pane -p -N -t "$E2E_SESSION" |
        perl -CS -ne 'chomp; print "$_\n"; $n++; END { print "\n" for $n + 1 .. '"$height"' }' |
        head -n "$height"
}
# The colours of every cell of rows 1-25, columns 1-80, as DOS colour numbers: per row 80
# foreground digits (0-f), a blank and 80 background digits; "d" where the terminal's
# default colour is left in place, "." where the pane holds no cell. The bright colours are
# bright (90-97, 256-colour indexes 8-15) or bold where a terminal has only eight.
colour_map() {
    e2e_tmux capture-pane -p -e -N -t "$E2E_SESSION" | head -n 25 | perl -CS -e '
        my @dos = (0, 4, 2, 6, 1, 5, 3, 7);
        my ($fg, $bg, $bold) = ("d", "d", 0);
        sub digit { my $n = shift; $n eq "d" ? "d" : sprintf("%x", $n) }
        while (my $line = <STDIN>) {
            chomp $line;
            my ($f, $b) = ("", "");
            while (length $line) {
                if ($line =~ s/^\e\[([0-9;:]*)m//) {
                    my @p = split /[;:]/, $1;
                    @p = (0) unless @p;
                    while (@p) {
                        my $c = shift @p;
                        if ($c == 0) { ($fg, $bg, $bold) = ("d", "d", 0) }
                        elsif ($c == 1) { $bold = 1 }
                        elsif ($c == 22) { $bold = 0 }
                        elsif ($c >= 30 && $c <= 37) { $fg = $dos[$c - 30] }
                        elsif ($c >= 90 && $c <= 97) { $fg = $dos[$c - 90] + 8 }
                        elsif ($c == 39) { $fg = "d" }
                        elsif ($c >= 40 && $c <= 47) { $bg = $dos[$c - 40] }
                        elsif ($c >= 100 && $c <= 107) { $bg = $dos[$c - 100] + 8 }
                        elsif ($c == 49) { $bg = "d" }
                        elsif (($c == 38 || $c == 48) && @p >= 2 && $p[0] == 5) {
                            shift @p;
                            my $n = shift @p;
                            my $v = $n < 8 ? $dos[$n] : $n < 16 ? $dos[$n - 8] + 8 : "?";
                            if ($c == 38) { $fg = $v } else { $bg = $v }
                        }
                    }
                } elsif ($line =~ s/^\e[^A-Za-z]*[A-Za-z]//) {
                } else {
                    $line =~ s/^.//s;
                    $f .= ($fg ne "d" && $bold && $fg < 8) ? digit($fg + 8) : digit($fg);
                    $b .= digit($bg);
                }
            }
            printf "%s %s\n", substr($f . "." x 80, 0, 80), substr($b . "." x 80, 0, 80);
        }'
}
# Foreground digits of row R, columns C1-C2.
fg_of() { colour_map | sed -n "${1}p" | cut -c "$2-$3"; }
repeat() { local s="" i; for ((i = 0; i < $2; i++)); do s+=$1; done; printf '%s' "$s"; }

# ---- a home with one vehicle, VAN-2, selected, and three fill-ups ----
pristine=$E2E_TMP/pristine
e2e_make_vehicle_home "$pristine"
fresh_home() { rm -rf "$1"; cp -a "$pristine" "$1"; }

# Keys by the suite's names, sent the way the terminal under test sends them: tmux's own
# sequences, or the Linux console's where TERM=linux.
declare -A LINUX_KEYS=(
    [F1]="1b 5b 5b 41" [F2]="1b 5b 5b 42" [F4]="1b 5b 5b 44" [F10]="1b 5b 32 31 7e"
    [S-F1]="1b 5b 32 33 7e" [S-F3]="1b 5b 32 35 7e" [Escape]="1b"
)
KEYS_OF=tmux
press() {
    local k
    for k in "$@"; do
        if [ "$KEYS_OF" = linux ] && [ -n "${LINUX_KEYS[$k]:-}" ]; then
            # shellcheck disable=SC2086
            e2e_hex ${LINUX_KEYS[$k]}
        else
            e2e_key "$k"
        fi
    done
}

FUEL_ROWS=(
    [3]=' REC   DATE    ODOMETER   # GAL   FLL   MPG     COST    PAID     COMMENTS'
    [5]='   1            12345.5'
    [6]='   2 01-05-86   12555.5    10.5    Y    20.0    15.75    a    first fill'
    [7]='   3 01-19-86   12655.5     6.0    n             6.00    b    top up'
    [8]='   4 02-02-86   12755.5    10.0    Y    12.5    15.00    a    highway'
    [21]=' F1  = ADD                       SF1 = AMPG                PgUp = BACK 10'
    [24]=' F10 = RETURN TO MAIN MENU                                 End  = END OF FILE'
)

# visit LABEL TERM: the main menu, the fuel-log page, the add form with a date begun, the
# totals, the report menu and back out; each screen's text and colours are kept in
# $E2E_TMP/LABEL.* for the comparisons.
visit() {
    local label=$1 term=$2 home=$E2E_TMP/home-$1 out=$E2E_TMP/$1
    fresh_home "$home"
    e2e_start "$label" "ESCDELAY=50 exec $BIN/tml --home $home" "$term"
    e2e_wait_for 'SELECTED VEHICLE:  VAN-2'
    pane_text >"$out.menu.text"
    colour_map >"$out.menu.colours"
    press F2
    e2e_wait_row 8 "${FUEL_ROWS[8]}"
    e2e_wait_for 'End  = END OF FILE'
    pane_text >"$out.fuel.text"
    colour_map >"$out.fuel.colours"
    press F1
    e2e_wait_for 'Esc = CANCEL ADD'
    e2e_type 0203
    local mask='     02-03-▒▒  ▒▒▒▒▒▒.▒   ▒▒▒.▒    ▒           ▒▒▒.▒▒    ▒    ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒'
    [ "${E2E_LC_ALL:-}" != C ] || mask=${mask//▒/#}
    e2e_wait_row 16 "$mask"
    pane_text >"$out.add.text"
    colour_map >"$out.add.colours"
    e2e_pane '#{cursor_flag} #{cursor_x} #{cursor_y}' >"$out.add.cursor"
    press Escape
    e2e_wait_for 'F2  = CHANGE'
    press S-F1
    e2e_wait_for 'AVERAGE MILES PER GALLON'
    pane_text | sed -n '21,24p' >"$out.totals.text"
    e2e_wait_for 'F9  = PRINT FORM'
    press F10
    e2e_wait_for '**  MAIN MENU  **'
    press F4
    e2e_wait_for '**  REPORT MENU  **'
    pane_text >"$out.reports.text"
    colour_map >"$out.reports.colours"
    press S-F3
    e2e_wait_for '**  MAIN MENU  **'
    press F10
    e2e_wait_dead
    e2e_expect_eq "$(e2e_exit_status)" 0 "$label: tml ends with status 0"
    # Nothing was typed into the log on the way.
    cmp -s "$home/VAN-2.GAS" "$pristine/VAN-2.GAS" || e2e_fail "$label: the fuel log changed"
}

# ---- the reference: tmux's own TERM, UTF-8 ----
visit reference tmux-256color
ref=$E2E_TMP/reference
# The pictures themselves, checked against what the suite draws.
for r in 3 5 6 7 8 21 24; do
    e2e_expect_eq "$(sed -n "${r}p" "$ref.fuel.text" | sed 's/ *$//')" "${FUEL_ROWS[$r]}" "fuel-log page row $r"
done
e2e_expect_eq "$(sed -n 1p "$ref.fuel.text")" \
    "▀▀▀▀ VAN-2 $(repeat ▀ 45)  DISPLAY FUEL-LOG  ▀▀▀▀" "fuel-log title bar"
e2e_expect_eq "$(sed -n 4p "$ref.fuel.text")" \
    "════ ════════  ════════   ═════   ═══   ════   ══════   ════  ══════════════════" "fuel-log underlines"
e2e_expect_eq "$(sed -n 19p "$ref.fuel.text")" "$(repeat ▄ 80)" "fuel-log separator"
# Bar 1 blue, vehicle name cyan, mode title light red; header white; record number white,
# the rest green; help light cyan; background black everywhere.
e2e_expect_eq "$(sed -n 1p "$ref.fuel.colours" | cut -c1-80)" \
    "1111$(repeat 3 7)$(repeat 1 45)$(repeat c 20)1111" "title bar colours"
e2e_expect_eq "$(sed -n 6p "$ref.fuel.colours" | cut -c1-5)" "77772" "record number colour"
e2e_expect_eq "$(sed -n 6p "$ref.fuel.colours" | cut -c6-73 | tr -d 2)" "" "record colours"
e2e_expect_eq "$(sed -n 21p "$ref.fuel.colours" | cut -c2-10)" "bbbbbbbbb" "help line colour"
e2e_expect_eq "$(sed -n 19p "$ref.fuel.colours" | cut -c1-80)" "$(repeat 1 80)" "separator colour"
e2e_expect_eq "$(cut -c82-161 "$ref.fuel.colours" | tr -d '0\n')" "" "black background"
# The add form: shade brown, the separators and typed digits bright white, the cursor on
# the first day digit's next cell.
e2e_expect_eq "$(sed -n 16p "$ref.add.colours" | cut -c6-13)" "ffffff66" "date cells"
e2e_expect_eq "$(sed -n 16p "$ref.add.colours" | cut -c16-23)" "666666f6" "odometer cells"
e2e_expect_eq "$(cat "$ref.add.cursor")" "1 11 15" "the cursor after 02-03-"
e2e_expect_eq "$(sed -n 1p "$ref.totals.text" | sed 's/ *$//')" \
    '   TOTAL:   MILES =    410.0     GALLONS =     26.5     COST =     $36.75' "totals line"
e2e_expect_eq "$(sed -n 4p "$ref.totals.text" | sed 's/ *$//')" \
    '            AVERAGE MILES PER GALLON =  15.5' "average MPG line"
grep -qF '**  MAIN MENU  **' "$ref.menu.text" || e2e_fail "the reference main menu"
e2e_expect_eq "$(sed -n 1p "$ref.menu.colours" | cut -c1-80)" \
    "$(repeat 1 30)$(repeat 3 16)$(repeat 1 34)" "main menu bar colours"

# ---- the other terminals: the very same cells and colours ----
compare_with_reference() {  # label
    local label=$1 screen
    for screen in menu fuel add totals reports; do
        cmp -s "$ref.$screen.text" "$E2E_TMP/$label.$screen.text" || {
            e2e_fail "$label: the $screen screen differs from the reference"
            diff "$ref.$screen.text" "$E2E_TMP/$label.$screen.text" >&2 || true
        }
    done
    for screen in menu fuel add reports; do
        cmp -s "$ref.$screen.colours" "$E2E_TMP/$label.$screen.colours" || {
            e2e_fail "$label: the colours of the $screen screen differ from the reference"
            diff "$ref.$screen.colours" "$E2E_TMP/$label.$screen.colours" >&2 || true
        }
    done
    e2e_expect_eq "$(cat "$E2E_TMP/$label.add.cursor")" "$(cat "$ref.add.cursor")" "$label: the cursor in the add form"
}
visit screen screen
compare_with_reference screen
visit xterm xterm-256color
compare_with_reference xterm
KEYS_OF=linux
visit linux linux
compare_with_reference linux
KEYS_OF=tmux

# ---- a TERM without the capabilities the suite needs: a plain refusal, nothing drawn ----
home=$E2E_TMP/home-dumb
fresh_home "$home"
e2e_start dumb "exec $BIN/tml --home $home" dumb
e2e_wait_dead
e2e_expect_eq "$(e2e_exit_status)" 1 "TERM=dumb: tml ends with status 1"
# The dead pane's notice scrolls the first line into the history: look there too.
e2e_tmux capture-pane -p -J -S -50 -t dumb | grep -qF 'Unknown or unusable terminal type "dumb": set TERM' ||
    e2e_fail "TERM=dumb: no message that names the terminal type"
e2e_expect_eq "$(e2e_pane '#{alternate_on}')" 0 "TERM=dumb: no second screen was entered"
cmp -s "$home/TML.CTL" "$pristine/TML.CTL" || e2e_fail "TERM=dumb: the control file changed"

# ---- the C locale: ASCII stand-ins for the block characters, nothing else ----
E2E_LC_ALL=C visit ascii tmux-256color
for screen in menu fuel add totals reports; do
    ascii=$E2E_TMP/ascii.$screen.text
    e2e_expect_eq "$(LC_ALL=C grep -c '[^ -~]' "$ascii")" 0 "C locale: the $screen screen is plain ASCII"
    perl -CS -Mutf8 -pe 'tr/▀▄▒═/-_#=/' <"$ref.$screen.text" >"$E2E_TMP/expected-ascii"
    cmp -s "$E2E_TMP/expected-ascii" "$ascii" || {
        e2e_fail "C locale: the $screen screen is not the reference with stand-ins"
        diff "$E2E_TMP/expected-ascii" "$ascii" >&2 || true
    }
done
for screen in menu fuel add reports; do
    cmp -s "$ref.$screen.colours" "$E2E_TMP/ascii.$screen.colours" ||
        e2e_fail "C locale: the colours of the $screen screen differ"
done

# ---- sizes ----
SIZE_MESSAGE='Please make the terminal at least 80 x 25'
home=$E2E_TMP/home-sizes
fresh_home "$home"
e2e_start sizes "ESCDELAY=50 exec $BIN/tml --home $home" tmux-256color
e2e_wait_for '**  MAIN MENU  **'
# One column or one row short is too small, and so is a terminal larger the other way.
for size in "79 25" "80 24" "70 20" "120 24" "79 60"; do
    read -r width height <<<"$size"
    e2e_resize "$width" "$height"
    e2e_wait_for "$SIZE_MESSAGE"
    e2e_expect_eq "$(pane_text | grep -cF 'MAIN MENU')" 0 "${width}x$height: the menu is not drawn under the message"
done
# A key typed now is not acted on while the message stands...
e2e_key F2
sleep 1
e2e_settle
e2e_expect_screen_has "$SIZE_MESSAGE"
e2e_expect_eq "$(readlink "/proc/$(e2e_pane_program_pid)/exe")" "$BIN/tmenu" "F2 on a small terminal left the main menu running"
# ...but kept: once the terminal is large enough the menu takes it and starts the fuel log.
e2e_resize 80 25
e2e_wait_row 8 "${FUEL_ROWS[8]}"
e2e_wait_for 'End  = END OF FILE'
cmp -s "$ref.fuel.text" <(pane_text) || e2e_fail "the fuel-log page after the resize differs from the reference"
# Larger: the screen at the top-left, the rest blank.
pane_size_is() { [ "$(e2e_pane '#{pane_width}x#{pane_height}')" = "$1" ]; }
# Rows 1-25, columns 1-80 of the pane, without trailing blanks.
top_left() { pane_text | head -25 | perl -CS -pe 's/^(.{0,80}).*/$1/; s/ +$//'; }
top_left_is() { [ "$(top_left)" = "$1" ]; }
e2e_resize 100 30
e2e_wait_until "the pane is 100 x 30" pane_size_is 100x30
e2e_wait_until "the page is drawn at the top-left" top_left_is "$(sed 's/ *$//' "$ref.fuel.text")"
e2e_expect_eq "$(pane_text | perl -CS -ne 'print if length > 80 && substr($_, 80) =~ /\S/' | wc -l)" 0 \
    "columns 81-100 are blank"
e2e_expect_eq "$(pane_text | sed -n '26,30p' | tr -d ' \n')" "" "rows 26-30 are blank"

# ---- resized while a fill-up is typed ----
e2e_resize 80 25
e2e_wait_row 8 "${FUEL_ROWS[8]}"
e2e_key F1
e2e_wait_for 'Esc = CANCEL ADD'
e2e_type 0203
e2e_wait_row 16 '     02-03-▒▒  ▒▒▒▒▒▒.▒   ▒▒▒.▒    ▒           ▒▒▒.▒▒    ▒    ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒'
before=$(top_left)
e2e_resize 60 20
e2e_wait_for "$SIZE_MESSAGE"
e2e_resize 80 25
e2e_wait_until "the add form is repainted as it was" top_left_is "$before"
e2e_expect_eq "$(e2e_pane '#{cursor_flag} #{cursor_x} #{cursor_y}')" "1 11 15" "the cursor is back after 02-03-"
e2e_resize 132 43
e2e_wait_until "the pane is 132 x 43" pane_size_is 132x43
e2e_wait_until "the add form at the top-left of a large terminal" top_left_is "$before"
e2e_expect_eq "$(e2e_pane '#{cursor_flag} #{cursor_x} #{cursor_y}')" "1 11 15" "the cursor on the large terminal"
e2e_resize 80 25
# The entry goes on where it stood.
e2e_type 86
e2e_type_fill_up_after_date
e2e_type 'after resizes'
e2e_key Enter
e2e_wait_row 9 '   5 02-03-86   12800.5    11.2    Y     4.0    17.33    a    after resizes'
e2e_key Escape
e2e_wait_for 'F2  = CHANGE'
e2e_key F10
e2e_wait_for '**  MAIN MENU  **'
e2e_key F10
e2e_wait_dead
e2e_expect_eq "$(e2e_exit_status)" 0 "tml ends with status 0 after the resizes"
# 45.0 miles on 11.2 gallons: the MPG text cut to eight characters.
e2e_expect_file_hex "$home/VAN-2.GAS" 512 \
    "20$(e2e_int_hex 5)2020$(e2e_text_hex "$(printf '%-8s%-9s%-8s%s%-8s%-8s%s%-18s' 02-03-86 012800.5 011.2 Y ' 4.01785' 017.33 a 'after resizes')")$(e2e_zeros_hex 62)" \
    "record 5, typed across the resizes"

e2e_finish
