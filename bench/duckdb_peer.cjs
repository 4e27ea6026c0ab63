// The DuckDB peer of the benchmark suite: the rows of one or two CSV files
// loaded into in-memory tables with two threads, then for union and diff the
// result made as a table, as the shell's scripts do. With --check it prints
// the rows of the last table made.
//
//   node duckdb_peer.cjs INSTALL_DIR load|load2|union|diff A.csv [B.csv] [--check]
//
// INSTALL_DIR holds node_modules/@duckdb/node-api (bench/run.sh installs it).
'use strict';

const path = require('path');

const COLUMNS = "columns = {'id': 'INTEGER', 'name': 'VARCHAR'}";

function loadSql(table, file) {
  const quoted = file.replace(/'/g, "''");
  return `CREATE TABLE ${table} AS SELECT * FROM read_csv('${quoted}', header = false, ` +
    `${COLUMNS})`;
}

// The statements of a workload and the table whose rows a check counts.
function statements(workload, a, b) {
  if (workload === 'load') {
    return {sql: [loadSql('t', a)], last: 't'};
  }
  const both = [loadSql('a', a), loadSql('b', b)];
  if (workload === 'load2') {
    return {sql: both, last: 'b'};
  }
  if (workload === 'union') {
    return {sql: both.concat(['CREATE TABLE u AS SELECT * FROM a UNION SELECT * FROM b']),
            last: 'u'};
  }
  if (workload === 'diff') {
    return {sql: both.concat(['CREATE TABLE d AS SELECT * FROM a EXCEPT SELECT * FROM b']),
            last: 'd'};
  }
  return null;
}

async function main(argv) {
  const check = argv.includes('--check');
  const [installDir, workload, a, b] = argv.filter((x) => x !== '--check');
  const plan = statements(workload, a, b);
  if (!installDir || !plan || !a || (workload !== 'load' && !b)) {
    process.stderr.write('usage: duckdb_peer.cjs INSTALL_DIR load|load2|union|diff A.csv ' +
                         '[B.csv] [--check]\n');
    return 2;
  }
  const duckdb = require(path.join(path.resolve(installDir), 'node_modules', '@duckdb',
                                   'node-api'));
  const instance = await duckdb.DuckDBInstance.create(':memory:', {threads: '2'});
  const connection = await instance.connect();
  for (const sql of plan.sql) {
    await connection.run(sql);
  }
  if (check) {
    const reader = await connection.runAndReadAll(`SELECT count(*) FROM ${plan.last}`);
    process.stdout.write(`${reader.getRows()[0][0]}\n`);
  }
  return 0;
}

main(process.argv.slice(2)).then((status) => {
  process.exitCode = status;
}, (error) => {
  process.stderr.write(`${error}\n`);
  process.exitCode = 1;
});
