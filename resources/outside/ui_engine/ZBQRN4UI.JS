# The engine's script: commands run when its page is first shown (none by default).
