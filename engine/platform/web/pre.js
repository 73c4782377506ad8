// Runs in the page before the program starts (linked with --pre-js).
//  - The data folder: the browser's persistent storage (IndexedDB) mounted at /data and read in
//    before main; Module.trinkitPersist() writes it back (after every save and when the page is
//    hidden), one sync at a time, and counts the syncs done in Module.trinkitPersisted.
//  - The content (/content, packed with --preload-file) and the command line from the page's
//    address: ?script=NAME plays content/scripts/NAME as the desktop's --script does; each
//    ?arg=VALUE is one more argument as it stands (?arg=--dev&arg=--level&arg=1-2).
//  - The log: standard output and error go to the browser's console, a warning or an error line
//    as one.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('trinkit-data');
  FS.syncfs(true, function (err) {
    if (err) console.error('[error] The saved data cannot be read from the browser\'s storage: ' + err);
    removeRunDependency('trinkit-data');
  });
  ENV.TRINKIT_CONTENT_DIR = '/content';
});

(function () {
  var busy = false;
  var again = false;
  Module.trinkitPersisted = 0;
  Module.trinkitPersist = function () {
    if (busy) {
      again = true;
      return;
    }
    busy = true;
    FS.syncfs(false, function (err) {
      busy = false;
      if (err) console.error('[error] The data folder cannot be written to the browser\'s storage: ' + err);
      else Module.trinkitPersisted++;
      if (again) {
        again = false;
        Module.trinkitPersist();
      }
    });
  };
  if (typeof document !== 'undefined') {
    document.addEventListener('visibilitychange', function () {
      if (document.hidden && typeof FS !== 'undefined' && Module.calledRun) Module.trinkitPersist();
    });
  }
})();

if (typeof location !== 'undefined' && !Module.arguments) {
  var query = new URLSearchParams(location.search);
  var args = [];
  if (query.get('script')) args.push('--script', '/content/scripts/' + query.get('script'));
  query.getAll('arg').forEach(function (a) { args.push(a); });
  Module.arguments = args;
}

Module.print = Module.print || function (text) { console.log(text); };
Module.printErr = Module.printErr || function (text) {
  if (/^\[(warning)\]/.test(text)) console.warn(text);
  else if (/^\[(error)\]/.test(text)) console.error(text);
  else console.log(text);
};
