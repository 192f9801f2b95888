// The peer of the registry import benchmark: reads the same generated CSV into an in-memory
// table with one thread and prints "PEER rows=<n> ns_per_row=<median>" over the runs.
// Usage: node read_csv.mjs FILE [RUNS]
import { DuckDBInstance } from '@duckdb/node-api';

const [file, runsText] = process.argv.slice(2);
if (!file) {
    console.error('Usage: node read_csv.mjs FILE [RUNS]');
    process.exit(2);
}
const runs = Math.max(1, Number(runsText ?? 5));
const quoted = "'" + file.replaceAll("'", "''") + "'";
const times = [];
let rows = 0;
for (let i = 0; i < runs; ++i) {
    // A fresh database each run: nothing cached from the run before.
    const instance = await DuckDBInstance.create(':memory:', { threads: '1' });
    const connection = await instance.connect();
    const start = process.hrtime.bigint();
    await connection.run(`CREATE TABLE members AS SELECT * FROM read_csv(${quoted}, header = true)`);
    const elapsed = Number(process.hrtime.bigint() - start);
    const count = await connection.runAndReadAll('SELECT count(*) FROM members');
    rows = Number(count.getRows()[0][0]);
    times.push(elapsed);
    connection.closeSync();
    instance.closeSync();
}
times.sort((a, b) => a - b);
const median = times[Math.floor(times.length / 2)];
console.log(`PEER rows=${rows} ns_per_row=${(median / Math.max(rows, 1)).toFixed(1)}`);
