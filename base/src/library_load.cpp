// Work VLBase does when it is loaded into a process and when it is unloaded.
