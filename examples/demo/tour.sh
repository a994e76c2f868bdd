#!/usr/bin/env bash
# A short tour of the association provider through assoc-host over the demo
# controller: the plugin table, enumerations, the associations of one fan, a
# stored association row, a check of the database, two event subscriptions
# created and deleted, the graph of everything the provider delivers, and a
# misconfigured plugin found from the trace. Each step says what the provider
# did.
#
# Usage: tour.sh BUILD_DIR
#   BUILD_DIR holds bin/assoc-host and lib/libhalvet_demo_plugin.so (target
#   `demo`). The tour works in a fresh temporary folder, removed at the end;
#   outside it, it writes only the graph of the demo controller into
#   BUILD_DIR (demo-controller.svg, or demo-controller.dot when Graphviz's dot
#   is missing). Exit status: 0 when every step gave the status it should, 1
#   otherwise.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:?usage: tour.sh BUILD_DIR}" && pwd)"
host="${build}/bin/assoc-host"
plugin="${build}/lib/libhalvet_demo_plugin.so"
for needed in "${host}" "${plugin}"; do
  if [ ! -e "${needed}" ]; then
    echo "tour.sh: ${needed} is missing; build the target 'demo' first" >&2
    exit 1
  fi
done
if ! command -v sqlite3 >/dev/null; then
  echo "tour.sh: the sqlite3 command is missing (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "${work}"' EXIT
cd "${work}"

# The provider loads a plugin named by a path only from a file that nobody but
# its owner may write: a copy with mode 755 passes whatever the umask of the
# build was.
install -m 755 "${plugin}" "${work}/libhalvet_demo_plugin.so"
sed "s|@PLUGIN@|${work}/libhalvet_demo_plugin.so|" "${here}/association.sql.in" > association.sql
sqlite3 subscriptions.db < "${here}/subscription-store.sql"
cp "${here}/ipmi.state" ipmi.state
cp "${here}/repository.json" "${here}/subscribed.json" .

common=(--repo repository.json --db association.sql --cimom zor)
failures=0

# Shows a command as it can be typed again: each word with characters the
# shell reads in single quotes (the demo's words hold no single quote).
shown() {
  local word out=""
  for word in "$@"; do
    if [[ "${word}" =~ ^[A-Za-z0-9_./=:,+-]+$ ]]; then out+=" ${word}"; else out+=" '${word}'"; fi
  done
  echo "\$ assoc-host${out}"
}

step_number=0
# step TITLE EXPLANATION...: starts a numbered step; each further argument is
# one line of explanation.
step() {
  step_number=$((step_number + 1))
  echo
  echo "== ${step_number}. $1"
  shift
  local line
  for line in "$@"; do echo "   ${line}"; done
}

# run WANTED_STATUS ARGS...: runs assoc-host with the demo's files, its errors
# inline, and counts a status other than the wanted one as a failure.
run() {
  local wanted="$1" status=0
  shift
  shown "${common[@]}" "$@"
  "${host}" "${common[@]}" "$@" 2>&1 || status=$?
  if [ "${status}" != "${wanted}" ]; then
    echo "tour.sh: exit status ${status}, expected ${wanted}"
    failures=$((failures + 1))
  fi
}

# run_to FILE WANTED_STATUS ARGS...: as run, with assoc-host's stdout written
# to FILE (in the work folder) and its errors inline.
run_to() {
  local file="$1" wanted="$2" status=0
  shift 2
  echo "$(shown "${common[@]}" "$@") > ${file}"
  "${host}" "${common[@]}" "$@" 2>&1 >"${file}" || status=$?
  if [ "${status}" != "${wanted}" ]; then
    echo "tour.sh: exit status ${status}, expected ${wanted}"
    failures=$((failures + 1))
  fi
}

host_system='root/cimv2:CIM_ComputerSystem.Name="host"'
fan='root/cimv2:CIM_Fan.DeviceID="fan1",SystemName="host"'
fan_sensor='root/cimv2:CIM_AssociatedSensor.Antecedent="root/cimv2:CIM_NumericSensor.DeviceID=\"fan1-speed\",SystemName=\"host\"",Dependent="root/cimv2:CIM_Fan.DeviceID=\"fan1\",SystemName=\"host\""'
cimxml_subscription='root/interop:CIM_IndicationSubscription.Filter="root/interop:CIM_IndicationFilter.Name=\"IndicationFilter:CIMXML-FanFailure\"",Handler="root/interop:CIM_ListenerDestinationCIMXML.Name=\"console\""'
snmp_subscription='root/interop:CIM_IndicationSubscription.Filter="root/interop:CIM_IndicationFilter.Name=\"IndicationFilter:IPMIPEF-3-7\"",Handler="root/interop:CIM_ListenerDestinationSNMP.Name=\"snmp:01:2\""'

echo "The demo controller manages one server, 'host': two fans, two power supplies"
echo "and three sensors; the controller 'bmc' has a board temperature sensor."
echo "Profiles and subscription classes live in root/interop. Files: ${here}"
echo "Each step runs assoc-host once: it loads the provider as the object manager"
echo "does, in a private namespace where association.sql is /tmp/Association.db."

step "The plugin table" \
  "At its first factory call the provider read table plugins once and opened" \
  "the demo plugin: one condition function per association class."
run 0 plugins

step "Enumerate the names of CIM_SystemDevice" \
  "The provider enumerated both systems and every fan and power supply and offered" \
  "each pair to SystemDeviceCondition: 4 of 8 pairs kept (bmc holds none of them)."
run 0 ein 'root/cimv2:CIM_SystemDevice'

step "Enumerate the instances of CIM_AssociatedSensor" \
  "Each sensor paired with the device its MonitoredDeviceID names: 3 instances," \
  "each with its two references (bmc-temp watches no device, psu2 has no sensor)."
run 0 -nl ei 'root/cimv2:CIM_AssociatedSensor'

step "Get one association instance" \
  "The provider fetched the two ends named by the keys, asked the plugin once," \
  "and delivered the instance because both ends are the keys' objects."
run 0 gi "${fan_sensor}"

step "Associator names of the front fan" \
  "Every definition whose class lists name CIM_Fan applied: the fan's system, its" \
  "sensor, and its profile from root/interop, one object per association class."
run 0 ain "${fan}"

step "Associators of the front fan through CIM_AssociatedSensor only" \
  "The association class filter narrowed the definitions to one; the sensor" \
  "came back as a whole instance, its reading included."
run 0 ai -ac CIM_AssociatedSensor "${fan}"

step "Reference names of the front fan" \
  "The same three pairs, now delivered as the association instances' paths."
run 0 rin "${fan}"

step "References of the front fan in CIM_ElementConformsToProfile" \
  "One association instance; its ConformantStandard reference crosses into root/interop."
run 0 -nl ri -arc CIM_ElementConformsToProfile "${fan}"

step "The exported engine serves a stored row" \
  "The plugin refuses the server every profile; the row in conforms_to_profile_rows" \
  "says it conforms to Base Server, and the engine's static pass delivered it."
run 0 engine ain -ac CIM_ElementConformsToProfile "${host_system}"

step "Check the demo database" \
  "assoc-host read the definitions, plugin records and static rows against the" \
  "repository and opened the plugins, without the provider: nothing to report."
run 0 --plugins check

step "The subscription stores before" \
  "The CIM-XML store holds one filter and no subscription; alert policy entry 1" \
  "is in use, entries 2 to 4 are free; event filter 7 raises alert policy 3."
run 0 --store subscriptions.db --ipmi ipmi.state show-stores

step "Create a CIM-XML subscription" \
  "Filter type CIMXML, handler CIM_ListenerDestinationCIMXML: the provider found the" \
  "filter record and wrote an enabled subscription record into the CIM-XML store."
run 0 --store subscriptions.db --ipmi ipmi.state ci "${cimxml_subscription}" SubscriptionState=2

step "Create an SNMP subscription" \
  "Filter type IPMIPEF, event filter 7: the provider read alert policy 3 from it and" \
  "wrote the first free alert policy entry for channel 01, destination 2."
run 0 --store subscriptions.db --ipmi ipmi.state ci "${snmp_subscription}" SubscriptionState=2

step "The subscription stores after the creates" \
  "One enabled subscription record, and alert policy entry 2: policy 3, enabled."
run 0 --store subscriptions.db --ipmi ipmi.state show-stores

step "Delete both subscriptions" \
  "The object manager now holds both (subscribed.json); the provider fetched each," \
  "removed the record from the CIM-XML store and freed the alert policy entry."
run 0 --repo subscribed.json --store subscriptions.db --ipmi ipmi.state di "${cimxml_subscription}"
run 0 --repo subscribed.json --store subscriptions.db --ipmi ipmi.state di "${snmp_subscription}"

step "The subscription stores after the deletes" \
  "No subscription record; alert policy entry 2 is free again."
run 0 --store subscriptions.db --ipmi ipmi.state show-stores

step "The graph of the demo controller" \
  "Every association class of the database enumerated as ein does it; the ends" \
  "grouped by class and namespace, one edge per association instance delivered."
if command -v dot >/dev/null; then
  graph_file=demo-controller.svg
  run_to "${graph_file}" 0 --format svg graph
  drawn="SVG drawn by Graphviz's dot"
else
  graph_file=demo-controller.dot
  run_to "${graph_file}" 0 graph
  drawn="DOT: Graphviz's dot is not installed, so no SVG; dot -Tsvg draws it"
fi
# Next to the tour's build, renamed into place whole: tours may run side by side.
cp "${graph_file}" "${build}/.${graph_file}.$$"
mv -f "${build}/.${graph_file}.$$" "${build}/${graph_file}"
echo "wrote ${build}/${graph_file} (${drawn})"

step "A misconfigured plugin, found from the trace" \
  "A copy of the demo database whose CIM_SystemDevice record names the symbol" \
  "SystemDeviceConditon: ein delivers nothing, and the provider's log says why."
sed 's/SystemDeviceCondition/SystemDeviceConditon/' association.sql > misconfigured.sql
saved=("${common[@]}")
common=(--repo repository.json --db misconfigured.sql --cimom zor)
run 0 --trace ein 'root/cimv2:CIM_SystemDevice'
common=("${saved[@]}")

echo
if [ "${failures}" != 0 ]; then
  echo "tour.sh: ${failures} step(s) did not give the expected exit status"
  exit 1
fi
echo "Tour complete: ${step_number} steps."
