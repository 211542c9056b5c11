# Read-only folders for the stories, as a user's read-only medium is. Sourced
# by them.

# Folder $1 takes no write until writable: as root, whom permission bits do
# not stop, it is mounted on itself read-only, and a write there fails with
# "Read-only file system"; otherwise its write bits go. False when the
# folder still takes a new file.
read_only() {
  if [ "$(id -u)" = 0 ]; then
    mount --bind "$1" "$1" || return 1
    mount -o remount,bind,ro "$1" || { umount -l "$1"; return 1; }
  else
    chmod a-w "$1"
  fi
  if touch "$1/.probe" 2>/dev/null; then
    rm -f "$1/.probe"
    writable "$1"
    return 1
  fi
}

# Folder $1 writable again (nothing when it is).
writable() {
  if [ "$(id -u)" = 0 ] && mountpoint -q "$1"; then umount -l "$1"; fi
  chmod u+w "$1"
}
