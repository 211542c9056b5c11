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
