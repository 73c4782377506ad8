// The page of a development build, or of a development run (?arg=--dev), shows "download events":
// a copy of the events database of the data folder, for `trinkit events --data-dir DIR` and
// `trinkit report` on a desktop (put it in DIR as events.db).
(function () {
  if (typeof document === 'undefined') return;
  function offer() {
    var link = document.getElementById('events');
    var wanted = Module.trinkitDevelopmentBuild || (Module.arguments || []).indexOf('--dev') >= 0;
    if (!link || !wanted) return;
    link.style.display = 'block';
    var file = '/data/trinkit/events.db';
    // The copy is taken between two of the events writer's transactions: while one is under way
    // its rollback journal is there, and the database without it is half written. The writer's
    // file calls run on this thread, so nothing changes the files while the copy is read.
    function download(tries) {
      if (FS.analyzePath(file + '-journal').exists) {
        if (tries > 0) setTimeout(function () { download(tries - 1); }, 20);
        else console.warn('[warning] The events database is being written to; download it again');
        return;
      }
      var blob = new Blob([FS.readFile(file)], { type: 'application/vnd.sqlite3' });
      var a = document.createElement('a');
      a.href = URL.createObjectURL(blob);
      a.download = 'events.db';
      a.click();
      setTimeout(function () { URL.revokeObjectURL(a.href); }, 1000);
    }
    link.addEventListener('click', function (event) {
      event.preventDefault();
      if (typeof FS === 'undefined' || !FS.analyzePath(file).exists) {
        console.warn('[warning] No events have been stored yet');
        return;
      }
      download(100);
    });
  }
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', offer);
  else offer();
})();
