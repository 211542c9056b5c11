# Finding and focusing windows on a virtual display, for the stories that
# drive the programs by keys and clicks. Sourced by them; needs xdotool.

# The first visible window whose name matches $1, or nothing. A window that
# goes away while xdotool looks at it makes xdotool fail part-way: that is
# "not found yet", never an empty success.
window() {
  local ids
  ids=$(xdotool search --onlyvisible --name "$1" 2>/dev/null) || return 1
  [ -n "$ids" ] || return 1
  printf '%s\n' "$ids" | head -1
}

# Waits up to $2 seconds (20) for a window named $1 and prints its id.
wait_window() {
  local end=$((SECONDS + ${2:-20}))
  while :; do
    window "$1" && return 0
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.2
  done
}

# No window manager: raise the window, give it the keyboard and the pointer.
# A box that was answered may still be found while it closes: a window gone
# meanwhile is passed over.
focus() {
  xdotool windowraise "$1" 2>/dev/null && xdotool windowfocus --sync "$1" 2>/dev/null &&
    xdotool mousemove --window "$1" 10 10 2>/dev/null || true
}

# Tries the command every tenth of a second, up to $1 times; false when it
# never succeeded.
wait_until() {
  local tries=$1
  shift
  for _ in $(seq "$tries"); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  return 1
}

# No visible window is named $1.
no_window() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }

# The window of id $1 is no longer shown (answered, closed).
window_gone() { ! xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }

# Tarkon takes keys once its database is in and its start-up picture has
# gone (a key while the picture shows only takes the picture away). The
# header of its log $1 follows the load; the picture is mapped only after
# it, and lasts three seconds from before the load: one not seen within
# those has come and gone. False after a minute.
tarkon_ready() {
  wait_until 600 grep -aqs "Device Database" "$1" || return 1
  wait_until 30 window '^tarkon$' || true
  wait_until 600 no_window '^tarkon$'
}

# Answers each window named $3 with the keys after it (the sourcing
# script's focus and keys) until process $1 has ended, looking $2 times;
# each box answered must go before the next look. False when the process
# is still there.
answer_until_ended() {
  local pid=$1 tries=$2 name=$3 box
  shift 3
  for _ in $(seq "$tries"); do
    kill -0 "$pid" 2>/dev/null || return 0
    box=$(window "$name") || box=
    if [ -n "$box" ]; then
      focus "$box"
      keys "$@"
      wait_until 100 ended_or_gone "$pid" "$box" || { echo "the box '$name' answered stays" >&2; return 1; }
    fi
    sleep 0.1
  done
  ! kill -0 "$pid" 2>/dev/null
}
# Process $1 has ended or window $2 is no longer shown.
ended_or_gone() { ! kill -0 "$1" 2>/dev/null || window_gone "$2"; }

# A run of tarkon's has begun since its log $1 had $2 lines: its cable
# looked at or its configuration checked.
run_begun_since() {
  tail -n +"$(($2 + 1))" "$1" 2>/dev/null | grep -aqE "Current LPT Port Mode|Check configuration setup: Start\."
}

# Gives window $2 the keys $3.. (the script's focus and keys) to start a
# run, and again while nothing has begun: a window still reading its chain
# takes no command. A box of tarkon's counts as begun. False when nothing
# began within a minute.
begin_run() {
  local log=$1 win=$2 lines tries=0
  shift 2
  lines=$(wc -l <"$log" 2>/dev/null) || lines=0
  focus "$win"
  keys "$@"
  for _ in $(seq 600); do
    run_begun_since "$log" "$lines" && return 0
    window '^BVK Tarkon.* System$' >/dev/null && return 0
    if [ $((tries += 1)) -ge 30 ]; then
      focus "$win"
      keys "$@"
      tries=0
    fi
    sleep 0.1
  done
  return 1
}
