#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarsiko developers
# What a blind user hears: the real program on a virtual X display with the
# Orca screen reader beside it, driven by keyboard alone. The speech server
# writes every text Orca has it say into a file; the checks read it. Everything runs in a private
# session bus, with a home, settings and a folder of files made here: the
# program opens that folder, so the keys rename nothing else.
#
# Heard: the file list's current file and its new name in words, the drive
# list's drive, the undo item's reason at Shift+F10 (and on the item), and the
# result of a job (Enter), an undo (Ctrl+Z in the file list) and a measurement
# (Space on «Измерять размер файлов») with the summary line; no «0 percent»
# alone after the job; the drive chosen by End, Up and Down in the drive list,
# and nothing of the folder list then (two tmpfs mounts are the drives).
# Skipped (77) only where Orca or a tool it needs is not installed. Where they
# are, a display, a bus or an Orca that does not start is a failure. Orca
# runs once per user on a machine: the runs of this test in every checkout
# take turns, and one waits for another Orca of this user to end.
set -euo pipefail
source "$(dirname "$0")/support/script.sh"
exe=$1

skip() { echo "SKIP: $*"; exit 77; }
for tool in orca Xvfb xdotool openbox dbus-run-session; do
    command -v $tool >/dev/null || skip "$tool is not installed (apt-get install orca speech-dispatcher at-spi2-core dbus xvfb xdotool openbox)"
done
launcher=
for f in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
    [ -x "$f" ] && launcher=$f && break
done
[ -n "$launcher" ] || skip "the accessibility bus launcher (at-spi2-core) is not installed"

# The checks run inside a session bus of their own, one run at a time.
if [ "${TARSIKO_IN_SESSION:-}" != 1 ]; then
    dbus-run-session -- true >/dev/null 2>&1 || fail "no session bus can be started here"
    command -v flock >/dev/null || skip "flock is not installed (util-linux)"
    lock=${TMPDIR:-/tmp}/tarsiko-screen-reader-$(id -u).lock
    status=0
    TARSIKO_IN_SESSION=1 flock -E 75 -w 900 "$lock" dbus-run-session -- bash "$0" "$exe" ||
        status=$?
    [ $status != 75 ] || fail "another run of this test held $lock for 15 minutes"
    exit $status
fi

work=$(mktemp -d)
pids=()
cleanup() {
    local p speech
    # The speech server Orca started for this run, found by the pid file in
    # this run's runtime folder; it is no child of this script, so it is
    # told by its command line.
    speech=$(cat "$work/run/speech-dispatcher/pid/speech-dispatcher.pid" 2>/dev/null || true)
    speech_runs() {
        [ -n "$speech" ] || return 1
        [ -d /proc/self ] || { kill -0 "$speech" 2>/dev/null; return; }
        [[ $(tr '\0' ' ' 2>/dev/null <"/proc/$speech/cmdline") == *speech-dispatcher* ]]
    }
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        p=${pids[i]}
        signal_children TERM "$p"
        # A process that does not end on its own within 5 s is killed.
        for _ in $(seq 50); do kill -0 "$p" 2>/dev/null && is_child "$p" || break; sleep 0.1; done
        signal_children KILL "$p"
        wait "$p" 2>/dev/null || true
    done
    if speech_runs; then
        kill "$speech" 2>/dev/null || true
        for _ in $(seq 50); do speech_runs || break; sleep 0.1; done
        if speech_runs; then kill -KILL "$speech" 2>/dev/null || true; fi
    fi
    for d in $mounted; do umount "$d" 2>/dev/null || umount -l "$d" 2>/dev/null || true; done
    rm -rf "$work"
}
mounted=
trap cleanup EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state \
    XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# The speech server speaks into a file: a command-line output module writes
# every text it is given, and the sound goes to the null device.
mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher/modules"
spoken=$work/spoken.txt
cat >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<CONF
LogLevel 3
LogDir "default"
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "capture" "sd_generic" "capture.conf"
DefaultModule capture
CONF
cat >"$XDG_CONFIG_HOME/speech-dispatcher/modules/capture.conf" <<CONF
GenericExecuteSynth "echo \\"\$DATA\\" >> $spoken"
AddVoice "en" "MALE1" "en"
AddVoice "ru" "MALE1" "ru"
GenericLanguage "en" "en" "utf-8"
GenericLanguage "ru" "ru" "utf-8"
CONF
printf 'pcm.null { type null }\n' >"$HOME/.asoundrc"

passed=0 failed=0
report() { # report NAME OK-OR-NOT [WHAT-WAS-HEARD]
    if [ "$2" = ok ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL: $1"
        echo "The speech server was given:"
        heard | sed 's/^/  /'
    fi
}
# What the speech server has been given so far, as it got it: one line a
# sentence. Orca's own debug log is written in blocks, too late to wait on.
heard() { cat "$spoken" 2>/dev/null || true; }
# The same run together, so that a sentence split in two is found whole;
# `said_since N TEXT` looks after its first N bytes. (grep reads all its
# input: a pipe cut short would fail under pipefail.)
heard_text() { heard | tr -d '\n'; }
heard_bytes() { heard_text | wc -c; }
said_since() { heard_text | tail -c +"$(($1 + 1))" | grep -F -- "$2" >/dev/null; }
said() { said_since 0 "$1"; }
# Presses keys and waits until Orca speaks `text` after them.
press_until() { # press_until TEXT KEY...
    local text=$1 before
    shift
    before=$(heard_bytes)
    xdotool key --clearmodifiers "$@"
    wait_for 20 said_since "$before" "$text"
}
# Moves the focus with a key until Orca names `text`: a key that reaches the
# display while Orca is still busy can be lost, and moving again is harmless.
move_to() { # move_to TEXT KEY
    local before
    for _ in 1 2 3; do
        before=$(heard_bytes)
        xdotool key --clearmodifiers "$2"
        wait_for 5 said_since "$before" "$1" && return 0
    done
    return 1
}

# The folder: two files the filter lists and one it does not.
folder=$work/files
mkdir -p "$folder" "$work/config/Tarsiko"
printf '12345\n' >"$folder/b.txt"
printf '12345\n' >"$folder/a.txt"
printf '12345\n' >"$folder/c.dat"
cat >"$work/config/Tarsiko/Tarsiko.conf" <<CONF
[position]
left=0
top=0
[directory]
check=1
value=$folder
[type]
value=txt
CONF
# The names in byte order, whatever the locale the script runs in.
names() { (cd "$folder" && LC_ALL=C ls | tr '\n' ' '); }

# Two drives of this run's own for the drive list, small tmpfs mounts, where
# mounting is allowed and the program can read the mount table (a chroot
# without /proc lists no mounts).
for d in drive1 drive2; do
    mkdir -p "$work/$d"
    if mount -t tmpfs -o size=1m,mode=755 tarsiko-test "$work/$d" 2>/dev/null; then
        if grep -qF " $work/$d " /proc/self/mountinfo 2>/dev/null; then
            mounted+=" $work/$d"
        else
            umount "$work/$d"
        fi
    fi
done

start_xvfb "$work" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
pids+=("$xvfb_pid")
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
"$launcher" --launch-immediately >"$work/bus.log" 2>&1 &
pids+=($!)
bus_ready() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1
}
wait_for 60 bus_ready || fail "the accessibility bus did not start: $(cat "$work/bus.log")"
# Another Orca of this user (a screen reader someone uses, a run elsewhere)
# would make this one refuse to start: its end is waited for.
no_other_orca() { ! pgrep -u "$(id -u)" -x orca >/dev/null; }
wait_for 600 no_other_orca || fail "another Orca of this user still runs: $(pgrep -a -u "$(id -u)" -x orca | head -3)"
orca -u "$work/orca-prefs" >"$work/orca.out" 2>&1 &
orca_pid=$!
pids+=("$orca_pid")
# Its first words, however loaded the machine is; an Orca that has ended
# will not speak.
orca_ready() { [ -s "$spoken" ] || ! kill -0 "$orca_pid" 2>/dev/null; }
wait_for 240 orca_ready && [ -s "$spoken" ] ||
    fail "Orca did not start: $(tail -5 "$work/orca.out" | tr '\n' ' ')"

QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$exe" >"$work/app.log" 2>&1 &
pids+=($!)
find_window() { wid=$(xdotool search --onlyvisible --name '^Tarsiko$' 2>/dev/null | head -1); [ -n "$wid" ]; }
wait_for 60 find_window || { echo "FAIL: the window did not appear: $(cat "$work/app.log")"; echo "0 passed, 1 failed"; exit 1; }
xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid" 2>/dev/null || true

# The focus starts in the file list: its current file, and what it would become.
if wait_for 30 said 'станет FileNameX0.txt'; then
    heard | grep -x 'a.txt.' >/dev/null && report "file list's current file" ok || report "file list's current file" no
else
    report "file list's current file and its new name in words" no
fi

# Shift+F10 opens the list's menu; the undo item's reason is spoken with it.
press_until 'Нечего отменять: недоступно' shift+F10 &&
    report "undo item's reason at Shift+F10" ok || report "undo item's reason at Shift+F10" no
xdotool key --clearmodifiers Escape

# Tab to the drive list: its name and the drive it shows (a mount point).
drive_heard() { heard | grep -A1 -F 'Диски' | tail -1 | grep '^/' >/dev/null; }
if move_to 'Диски' Tab; then
    wait_for 10 drive_heard &&
        report "drive list's drive" ok || report "drive list's drive" no
else
    report "drive list's name" no
fi

# Tab, Tab, Tab to the template box; Enter renames, and the result is heard.
result='Состояние: Готово. Сводка: '
if move_to 'Папки' Tab && move_to 'Расширение' Tab && move_to 'Переименовать в' Tab; then
    # Typing undone there is heard as a change of the text: a letter typed at
    # the end of the template, and Ctrl+Z takes it away again; Orca says
    # «undo». The Control key is held first, until Orca has echoed it: said
    # right after that echo, the speech server may drop the next words.
    held_until() { # held_until TEXT XDOTOOL-ARGS...: keys sent as they are
        local text=$1 before
        shift
        before=$(heard_bytes)
        xdotool "$@"
        wait_for 20 said_since "$before" "$text"
    }
    if press_until 'unselected' End && press_until 'q' q &&
        held_until 'control' keydown Control_L && held_until 'undo' key z; then
        report "typing undone in the template box" ok
    else
        report "typing undone in the template box" no
    fi
    xdotool keyup Control_L
    if press_until "${result}2 файл(-ов) *.txt" Return &&
        [ "$(names)" = "FileNameX0.txt FileNameX1.txt c.dat " ]; then
        report "job's result" ok
    else
        report "job's result (folder: $(names))" no
    fi
    # The job's progress is not announced as «0 percent» on its own.
    if heard | grep -iE '^0 (percent|процент)' >/dev/null; then report "no 0 percent alone" no; else report "no 0 percent alone" ok; fi
else
    report "template box reached by Tab" no
fi

# Back to the file list, where Ctrl+Z undoes the job (in a text box it undoes
# the typing); that result is heard too.
if move_to 'Расширение' shift+Tab && move_to 'Папки' shift+Tab &&
    move_to 'Диски' shift+Tab && move_to 'Файлы' shift+Tab; then
    # The menu now offers the undo: Down reaches the item, read with its reason.
    press_until 'Вернуть прежние имена: 2 файл(-ов)' shift+F10 &&
        press_until 'Вернуть прежние имена: 2 файл(-ов)' Down &&
        report "undo item read with its reason" ok || report "undo item read with its reason" no
    xdotool key --clearmodifiers Escape
    # The status line tells what the undo did, not «Готово».
    press_until 'Состояние: Отменено: 2 файл(-ов). Сводка: 2 файл(-ов) *.txt' ctrl+z &&
        [ "$(names)" = "a.txt b.txt c.dat " ] &&
        report "undo's result" ok || report "undo's result (folder: $(names))" no
else
    report "file list reached by Shift+Tab" no
fi

# Once more to the last control, the measuring switch; Space measures, and
# the measured summary is heard.
if move_to 'Измерять размер файлов' shift+Tab; then
    press_until "${result}12 байт в 2 файлах(-е) *.txt" space &&
        report "measurement's result" ok || report "measurement's result" no
else
    report "measuring switch reached by Shift+Tab" no
fi

# Last, with nothing more to rename: End in the drive list chooses the last
# drive (here one of this run's own), Up the one before and Down the last
# again; each is heard as the drive it is, and nothing of the folder list
# that follows it.
if [ -z "$mounted" ]; then
    echo "note: no tmpfs could be mounted and listed here for a second drive; the drive change is not heard"
elif move_to 'Диски' Tab; then
    for key in End Up Down; do
        before=$(heard_bytes)
        xdotool key --clearmodifiers "$key"
        new_drive() { heard_text | tail -c +"$((before + 1))" | grep -E '(^|[.!?] *|notification |уведомление )/' >/dev/null; }
        if wait_for 20 new_drive && ! said_since "$before" 'Папки'; then
            report "drive list's new drive at $key" ok
        else
            report "drive list's new drive at $key, nothing of the folder list" no
        fi
    done
else
    report "drive list reached by Tab" no
fi

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
