#!/usr/bin/env bash
# A short tour of the provider through assoc-host: what it loads, what it
# enumerates, and what it answers from one source object.
# Usage: tour.sh BUILD_DIR
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:?usage: tour.sh BUILD_DIR}" && pwd)"
host="${build}/bin/assoc-host"
plugin="${build}/lib/libhalvet_test_plugin_accept.so"

work="$(mktemp -d)"
trap 'rm -rf "${work}"' EXIT
sed "s|@PLUGIN@|${plugin}|" "${here}/association.sql.in" > "${work}/association.sql"

run() {
  local title="$1"; shift
  echo
  echo "== ${title}"
  echo "\$ assoc-host $*"
  "${host}" --repo "${here}/repository.json" --db "${work}/association.sql" --cimom zor "$@" || true
}

system='root/cimv2:CIM_ComputerSystem.Name="bmc"'
fan='root/cimv2:CIM_Fan.DeviceID="fan1",SystemName="bmc"'

run "The two MI records the object manager gets" info
run "The plugin table as loaded from the database" plugins
run "Association instance names of CIM_SystemDevice" ein 'root/cimv2:CIM_SystemDevice'
run "One association instance, fetched by its keys" gi \
  "root/cimv2:CIM_SystemDevice.GroupComponent=\"root/cimv2:CIM_ComputerSystem.Name=\\\"bmc\\\"\",PartComponent=\"root/cimv2:CIM_Fan.DeviceID=\\\"fan1\\\",SystemName=\\\"bmc\\\"\""
run "Devices associated with the computer system" ain "${system}"
run "The computer system a fan belongs to, as an instance" ai "${fan}"
run "References naming the fan" rin "${fan}"
run "A query: the provider leaves queries to the object manager (rc 7)" eq 'root/cimv2:CIM_SystemDevice' 'select * from CIM_SystemDevice'
