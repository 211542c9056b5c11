# The help pages the programs open, each under the folder of the programs:
# every program's own page and the pages of dialogs that have one. Sourced
# by the tests of the build tree and of the install.
help_pages=(
  "webhelp/html/index.htm"
  "webhelp/html/Tarkon/fpga_loader_dialog_box.htm"
  "webhelp/html/Kestrad Programmer/index.htm"
  "webhelp/html/Promwright/index.htm"
  "webhelp/html/Tarkon-Fleet/index.htm"
  "webhelp/html/Stapl Stepper/index.htm"
  "webhelp/html/Svf Stepper/index.htm"
  "webhelp/html/qorEditor/index.htm"
)

# Prints what is wrong with the pages under folder $1: a page missing or
# without a heading, or a link of a page to a file that is not there.
# Nothing printed, all are in place.
help_pages_wrong() {
  local folder=$1 page file link target
  for page in "${help_pages[@]}"; do
    file="$folder/$page"
    if [ ! -f "$file" ]; then
      echo "$page is missing"
      continue
    fi
    grep -q "<h1>" "$file" || echo "$page has no heading"
    # Each link within the help: its target, with %20 as a space.
    while IFS= read -r link; do
      case "$link" in http:* | https:* | mailto:* | "#"*) continue ;; esac
      target="$(dirname "$file")/${link%%#*}"
      target=${target//%20/ }
      [ -e "$target" ] || echo "$page links to $link, which is not there"
    done < <(grep -o 'href="[^"]*"' "$file" | sed -e 's/^href="//' -e 's/"$//')
  done
}
