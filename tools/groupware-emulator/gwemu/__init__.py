"""Test peer that plays the groupware server and its CGI program."""
