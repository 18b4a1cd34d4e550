#!/usr/bin/env bash
# What the real terminal shows of the screen model: the code page characters the suite
# draws with (Unicode under a UTF-8 locale, ASCII stand-ins otherwise), cells holding
# control bytes shown as their glyphs (never sent as they stand), the DOS colours as ANSI
# colours with bold for the bright half on an 8-colour terminal, blinking, and the size
# rules: a too-small terminal says so and holds the keys back until it is large enough, a
# larger one shows the screen at its top-left, and a resize repaints from the model.
source "$(dirname "$0")/lib.sh"

KEYTEST=$TML_BIN_DIR/tml-keytest
ESC=$'\e'

colour_row() {
    local screen
    screen=$(e2e_screen_colours)
    sed -n "${1}p" <<<"$screen"
}
expect_colour_row_has() { # ROW TEXT MESSAGE
    local row
    row=$(colour_row "$1")
    if [[ "$row" != *"$2"* ]]; then
        e2e_fail "$3"
        printf '  row %s: %q\n  wanted: %q\n' "$1" "$row" "$2" >&2
    fi
}
start_keytest() { # LABEL TERM
    e2e_start "$1" "exec $KEYTEST $E2E_TMP/keys-$1" "$2"
    e2e_wait_lines "$E2E_TMP/keys-$1" 1
    e2e_wait_for "TML KEYTEST"
}

bar_top=$(printf '▀%.0s' $(seq 79))
bar_bottom=$(printf '▄%.0s' $(seq 79))

# 256 colours, UTF-8.
start_keytest utf8 tmux-256color
e2e_expect_eq "$(e2e_row 1)" "$bar_top " "utf8: the bar of character 223"
e2e_expect_eq "$(e2e_row 3)" "  ▒▒▒▒▒▒▒▒▒▒  ══════════  ▄▄▄▄▄▄▄▄▄▄  BLINK  CTRL[ •◘◙♪←¢]$(printf '%22s' '')" \
    "utf8: characters 177, 205, 220 and cells of bytes 0, 7, 8, 10, 13, 27, 155"
e2e_expect_eq "$(e2e_row 25)" "$bar_bottom " "utf8: the bar of character 220 on row 25"
expect_colour_row_has 1 "${ESC}[34m${ESC}[40m▀▀▀" "utf8: DOS 1 is blue, on an explicit black"
expect_colour_row_has 3 "${ESC}[33m▒▒▒▒▒▒▒▒▒▒" "utf8: DOS 6 (brown) is ANSI yellow"
expect_colour_row_has 3 "${ESC}[97m══════════" "utf8: DOS 15 is bright white"
expect_colour_row_has 3 "${ESC}[34m▄▄▄▄▄▄▄▄▄▄" "utf8: DOS 1 again"
expect_colour_row_has 3 "${ESC}[5m${ESC}[91mBLINK" "utf8: DOS 12 blinking is bright red, blinking"
expect_colour_row_has 3 "${ESC}[92m •◘◙♪←¢" "utf8: DOS 10 is bright green"
expect_colour_row_has 2 "${ESC}[93mTML KEYTEST" "utf8: DOS 14 is bright yellow"
expect_colour_row_has 2 "${ESC}[36mhand-overs" "utf8: DOS 3 is cyan"

# 8 colours: the bright half is bold.
start_keytest colours8 screen
expect_colour_row_has 3 "${ESC}[1m══════════" "8 colours: DOS 15 is bold white"
expect_colour_row_has 3 "${ESC}[1;5m${ESC}[31mBLINK" "8 colours: DOS 12 blinking is bold red, blinking"
expect_colour_row_has 1 "${ESC}[34m${ESC}[40m▀▀▀" "8 colours: DOS 1 is blue"

# No UTF-8 locale: ASCII stand-ins.
E2E_LC_ALL=C start_keytest ascii tmux-256color
e2e_expect_eq "$(e2e_row 1)" "$(printf -- '-%.0s' $(seq 79)) " "ascii: the bar of character 223"
e2e_expect_eq "$(e2e_row 3)" "  ##########  ==========  __________  BLINK  CTRL[ **o*<c]$(printf '%22s' '')" \
    "ascii: characters 177, 205, 220 and the control cells"
e2e_expect_eq "$(e2e_row 25)" "$(printf '_%.0s' $(seq 79)) " "ascii: the bar of character 220"

# Too small, then large enough again; keys typed meanwhile arrive afterwards.
e2e_use utf8
picture=$(e2e_screen)
e2e_resize 70 20
e2e_wait_for "Please make the terminal at least 80 x 25"
e2e_type q
sleep 0.5
e2e_settle
if grep -q "KEY 71" "$E2E_TMP/keys-utf8"; then e2e_fail "small: a key was handed out while the terminal was too small"; fi
e2e_resize 80 25
e2e_wait_lines "$E2E_TMP/keys-utf8" 2
e2e_expect_eq "$(tail -n 1 "$E2E_TMP/keys-utf8")" "KEY 71" "small: the key typed meanwhile arrives"
e2e_wait_for "KEY 71"
key_row=$(printf '  %-38s%40s' "KEY 71" "")
expected=$(sed -e 's/KEYS 0 /KEYS 1 /' -e "6s/.*/$key_row/" <<<"$picture")
screen_is_expected() { [ "$(e2e_screen)" = "$expected" ]; }
e2e_wait_until "the whole picture is back after the resize" screen_is_expected

# Larger: the screen stays at the top-left, the rest is blank.
wide_picture_ok() {
    local wide
    wide=$(e2e_tmux capture-pane -p -N -t utf8)
    [ "$(e2e_pane '#{pane_width}x#{pane_height}')" = 100x30 ] &&
        [ "$(sed -n 2p <<<"$wide" | cut -c1-13)" = "  TML KEYTEST" ] &&
        [ -z "$(e2e_tmux capture-pane -p -N -t utf8 -S 25 -E 29 | tr -d ' \n')" ] &&
        [ -z "$(beyond_column_80 "$(sed -n '1,25p' <<<"$wide")" | tr -d ' \n')" ]
}
beyond_column_80() {
    local LC_ALL=C.UTF-8 line
    while IFS= read -r line; do printf '%s\n' "${line:80}"; done <<<"$1"
}
e2e_resize 100 30
e2e_wait_until "the picture sits at the top-left of a 100 x 30 terminal" wide_picture_ok
e2e_resize 80 25
e2e_wait_until "the picture is whole again at 80 x 25" screen_is_expected

e2e_finish
