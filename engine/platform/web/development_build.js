// Linked only into a development build's page (TRINKIT_DEVELOPMENT_BUILD): it says so to the
// page's scripts (dev_events.js offers the events database in every run of it).
Module.trinkitDevelopmentBuild = true;
