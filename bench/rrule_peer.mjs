// Recurrence expansion of rrule (npm), a benchmark-only peer installed by scripts/bench.sh,
// over the benchmark's rules.
//
//   node rrule_peer.mjs MODULE_DIR ICAL_BENCH RUNS
//
// Reads the rules and vesk_ical's instances from `ical_bench instances`, checks that rrule gives
// the same instances, then prints the median CPU time of expanding them all. rrule reads
// date-times as UTC; floating times are handed to it and read back that way.
import { execFileSync } from "node:child_process";
import { createRequire } from "node:module";
import { join, resolve } from "node:path";

const [moduleDir, bench, runs] = process.argv.slice(2);
const { rrulestr } = createRequire(join(resolve(moduleDir), "package.json"))("rrule");

const begin = new Date(Date.UTC(2020, 0, 1));
const end = new Date(Date.UTC(2030, 0, 1));
const pad = (n) => String(n).padStart(2, "0");

function expand(start, rule) {
  const dateOnly = start.length === 8;
  const set = rrulestr(`DTSTART:${dateOnly ? start + "T000000" : start}Z\nRRULE:${rule}`);
  return set.between(begin, end, true).filter((t) => t < end);
}

function text(t, dateOnly) {
  const date = `${t.getUTCFullYear()}${pad(t.getUTCMonth() + 1)}${pad(t.getUTCDate())}`;
  return dateOnly ? date : `${date}T${pad(t.getUTCHours())}${pad(t.getUTCMinutes())}${pad(t.getUTCSeconds())}`;
}

const series = execFileSync(bench, ["instances"], { encoding: "utf8", maxBuffer: 1 << 28 })
  .split("\n")
  .filter((line) => line.length > 0)
  .map((line) => line.split("\t"));
let differences = 0;
for (const [start, rule, ours] of series) {
  const theirs = expand(start, rule).map((t) => text(t, start.length === 8)).join(" ");
  if (theirs !== ours) {
    ++differences;
    console.error(`differ: ${start} ${rule}`);
  }
}
console.log(`rrule agreement: ${series.length} rules, same instances: ${differences ? "NO" : "yes"}`);
const times = [];
for (let run = 0; run < Number(runs); ++run) {
  const used = process.cpuUsage();
  for (const [start, rule] of series) expand(start, rule);
  const spent = process.cpuUsage(used);
  times.push((spent.user + spent.system) / 1000);
}
times.sort((a, b) => a - b);
const middle = Math.floor(times.length / 2);
const median = times.length % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
console.log(`${"recurrence".padEnd(14)} ${median.toFixed(2).padStart(8)} ms (rrule)`);
